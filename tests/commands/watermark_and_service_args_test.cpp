/*
 * Sends hand-written JSON payloads through the command dispatcher and compares the whole answer
 * text, which pins both the wording of argument errors and the order of the checks. A payload that
 * cannot be read ends in an "invalid args" message naming the argument and the command. One that
 * can be read reaches the command itself, whose own error code then proves that reading succeeded.
 * No account or engine is set up, so each case has to end at an early check.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

#include "tests/app/fake_shell_port.hpp"
#include "tests/commands/command_test_support.hpp"

namespace wendle::app {
namespace {

using testing::answer_text;
using testing::call_command;
using testing::json_payload;

struct ArgsCase {
  const char* command;
  // Kept as JSON text, so a case can leave out a key or give a value of the wrong type.
  const char* payload;
  const char* answer;
};

class RecordArguments : public ::testing::Test {
 protected:
  testing::FakeShellPort port;
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));

  // One application serves all the cases in turn. A mismatch does not stop the loop, and the
  // command and payload printed with it tell which case failed.
  void expect_answers(std::span<const ArgsCase> cases) {
    for (const auto& c : cases) {
      EXPECT_EQ(answer_text(call_command(*app, c.command, json_payload(c.payload)).answer),
                c.answer)
          << c.command << " " << c.payload;
    }
  }
};

// A request may be an object with an `action` or an array that starts with the action and lists
// its fields in order. ["cancel",1] therefore fails with length 1: cancel has no fields, and one
// element is left over.
TEST_F(RecordArguments, TheWatermarkCommandRefusesABadRequestWithItsExactText) {
  // A request that reads reaches the body, whose session id check answers before any sidecar.
  const ArgsCase cases[] = {
      {"editor_watermark_command", R"({"sessionId":"s.1","request":{"action":"cancel"}})",
       "error:watermark_request_invalid"},
      {"editor_watermark_command",
       R"({"sessionId":"s.1","request":["seed-prepare",{"exact":{}},"a",[]]})",
       "error:watermark_request_invalid"},
      {"editor_watermark_command", R"({"sessionId":"s"})",
       "error:invalid args `request` for command `editor_watermark_command`: command "
       "editor_watermark_command missing required key request"},
      {"editor_watermark_command", R"({"sessionId":"s","request":"cancel"})",
       "error:invalid args `request` for command `editor_watermark_command`: invalid type: string "
       "\"cancel\", expected internally tagged enum WatermarkRequest"},
      {"editor_watermark_command", R"({"sessionId":"s","request":["cancel",1]})",
       "error:invalid args `request` for command `editor_watermark_command`: invalid length 1, "
       "expected 0 elements in sequence"},
      {"editor_watermark_command",
       R"({"sessionId":"s","request":{"action":"result","analysisId":"a","offset":1.5}})",
       "error:invalid args `request` for command `editor_watermark_command`: invalid type: "
       "floating point `1.5`, expected u64"},
      {"editor_watermark_command",
       R"({"sessionId":"s","request":{"action":"seed-prepare","analysisId":"a","candidateIds":[],"mode":{}}})",
       "error:invalid args `request` for command `editor_watermark_command`: invalid value: map, "
       "expected map with a single key"},
      // The session comes first.
      {"editor_watermark_command", R"({"request":5})",
       "error:invalid args `sessionId` for command `editor_watermark_command`: command "
       "editor_watermark_command missing required key sessionId"},
  };
  expect_answers(cases);
}

// A history entry may be an object, whose unknown key `x` is ignored, or an array of its fields in
// order, with null for those left out. The report with all three fields is read and then refused
// as report_invalid, while the one without `details` fails during reading.
TEST_F(RecordArguments, AgentAndReportArgumentsAreReadAsTheirRecords) {
  const ArgsCase cases[] = {
      {"editor_agent_chat",
       R"({"sessionId":"s","question":"q","configId":1,"history":[{"role":"user","content":"c","x":1},["assistant","a",null,null,null,null,null]],"selection":{"page":0,"unitId":"u","revision":"r"}})",
       // The arguments read and pass the chat's checks; nobody is signed in.
       "error:agent_login_required"},
      {"editor_agent_chat",
       R"({"sessionId":"s","question":"q","configId":1,"history":[{"role":"user"}]})",
       "error:invalid args `history` for command `editor_agent_chat`: missing field `content`"},
      {"editor_agent_chat",
       R"({"sessionId":"s","question":"q","configId":1,"history":[],"selection":{"page":-1,"unitId":"u","revision":"r"}})",
       "error:invalid args `selection` for command `editor_agent_chat`: invalid value: integer "
       "`-1`, expected u64"},
      {"report_remember", R"({"input":{"id":"i","stage":"save","details":"d"}})",
       "error:report_invalid"},
      {"report_submit", R"({"input":{"id":"i","stage":"save"}})",
       "error:invalid args `input` for command `report_submit`: missing field `details`"},
      {"report_remember", R"({"input":7})",
       "error:invalid args `input` for command `report_remember`: invalid type: integer `7`, "
       "expected struct ReportInput"},
  };
  expect_answers(cases);
}

}  // namespace
}  // namespace wendle::app
