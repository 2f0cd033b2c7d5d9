// The two watermark commands as the front end calls them, against the real stand-in engine on a
// document with real watermarks: the session id and action rules (refused before the engine is
// started), the request sent as the route's body with the action in the path and the
// front end's nulls dropped, the deadlines, and the chain from analysis to commit.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/commands/command_fixture.hpp"
#include "tests/editor/router/watermark_document.hpp"
#include "tests/support/grpc_deadline.hpp"

namespace wendle::commands::test {
namespace watermark_commands_test {

using nlohmann::json;

constexpr const char* kSession = "session-1";
constexpr const char* kRevision = "revision-1-1";
constexpr std::string_view kService = "/kelvor.sidecar.v2.WatermarkService/";

std::string code_of(const app::testing::CallResult& result) {
  return result.answer ? std::string() : result.answer.error().code;
}

json json_of(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer) << code_of(result);
  if (!result.answer) return {};
  return json::parse(std::get<app::JsonText>(*result.answer).text);
}

class WatermarkCommands : public CommandFixture {
 protected:
  void open_document() {
    const auto path = dir.path() / "marked.pdf";
    std::ofstream(path, std::ios::binary) << editor::test_support::watermarked_pdf();
    ASSERT_EQ(open_session(path)["sessionId"], kSession);
  }

  app::testing::CallResult command(const json& request, const std::string& session = kSession) {
    return call("editor_watermark_command", {{"sessionId", session}, {"request", request}});
  }

  app::testing::CallResult addition(const json& request, const std::string& session = kSession) {
    return call("editor_watermark_addition", {{"sessionId", session}, {"request", request}});
  }

  // The request of the last call of the watermark method `name`.
  json last_request(std::string_view name) {
    const auto calls = engine_calls(std::string(kService) + std::string(name));
    EXPECT_FALSE(calls.empty()) << name;
    return calls.empty() ? json() : calls.back();
  }
};

TEST_F(WatermarkCommands, SessionIdsAndAdditionActionsAreCheckedBeforeTheEngineStarts) {
  const json cancel = {{"action", "cancel"}};
  const auto dialog = [](std::string action) {
    return json{{"action", std::move(action)}, {"expectedRevision", kRevision}};
  };
  struct Case {
    bool watermark_step;
    std::string session;
    json request;
  };
  const std::vector<Case> cases = {
      {true, "", cancel},
      {true, "session.1", cancel},
      {true, "s\xc3\xa9ssion", cancel},
      {true, "a/b", cancel},
      {false, "", dialog("templates")},
      {false, std::string(129, 's'), dialog("templates")},
      {false, "session.1", dialog("templates")},
      {false, kSession, dialog("Templates")},
      {false, kSession, dialog("save_template")},
      {false, kSession, dialog("template")},
      {false, kSession, dialog("")},
  };
  for (const Case& c : cases) {
    const auto result =
        c.watermark_step ? command(c.request, c.session) : addition(c.request, c.session);
    EXPECT_EQ(code_of(result), "watermark_request_invalid") << c.session << " " << c.request.dump();
  }
  EXPECT_TRUE(engine_calls().empty()) << "the engine was started";
  // An action the request record does not know is refused as the argument it is.
  EXPECT_TRUE(code_of(command({{"action", "frobnicate"}})).starts_with("invalid args `request`"));
  EXPECT_TRUE(engine_calls().empty());

  // The watermark step sets no upper bound on the session id; the dialog stops at 128.
  open_document();
  EXPECT_NE(code_of(command(cancel, std::string(200, 's'))), "watermark_request_invalid");
  EXPECT_NE(code_of(addition(dialog("capabilities"), std::string(128, 's'))),
            "watermark_request_invalid");
}

TEST_F(WatermarkCommands, TheChainRunsThroughTheCommandsWithTheActionInThePath) {
  open_document();
  const json analysis =
      json_of(command({{"action", "analyze"}, {"pages", {0, 1}}, {"revision", kRevision}}));
  ASSERT_EQ(analysis["total"], 2) << analysis.dump();
  const auto started = last_request("StartAnalyze");
  EXPECT_EQ(started["request"]["command"]["revision"], kRevision);
  // Every watermark step has 180 s, the analysis too.
  EXPECT_GT(started.value("deadlineMs", 0), 170'000);
  EXPECT_LE(started.value("deadlineMs", 0), wendle::test::grpc_deadline_ceiling_ms(180'000));

  const std::string id = analysis["analysisId"];
  // The front end's nulls are dropped: an absent offset and limit give the first page.
  const json page = json_of(
      command({{"action", "result"}, {"analysisId", id}, {"offset", nullptr}, {"limit", nullptr}}));
  EXPECT_EQ(page["items"].size(), 2u);
  EXPECT_FALSE(last_request("Result")["request"]["command"].contains("offset"));
  const std::vector<std::string> both = {analysis["items"][0]["candidateId"],
                                         analysis["items"][1]["candidateId"]};
  const json kept = json_of(command({{"action", "keeps"},
                                     {"analysisId", id},
                                     {"candidateIds", json::array()},
                                     {"protectionRevision", 1},
                                     {"managedCandidateIds", nullptr}}));
  const json selection = json_of(command({{"action", "selection-confirm"},
                                          {"analysisId", id},
                                          {"candidateIds", both},
                                          {"protectionRevision", kept["protectionRevision"]},
                                          {"searchId", nullptr}}));
  const json removal =
      json_of(command({{"action", "prepare-removal"}, {"selectionId", selection["selectionId"]}}));
  const json committed = json_of(command({{"action", "commit"},
                                          {"previewId", removal["previewId"]},
                                          {"confirmationToken", removal["confirmationToken"]}}));
  EXPECT_EQ(committed["artifactRevisionId"], "revision-1-2");
  EXPECT_EQ(json_of(command({{"action", "cancel"}}))["status"], "cancel_requested");

  // The dialog's calls have 15 s and carry the request without its action.
  const json capabilities =
      json_of(addition({{"action", "capabilities"}, {"expectedRevision", "revision-1-2"}}));
  EXPECT_EQ(capabilities["pages"].size(), 2u);
  const auto dialog_call = last_request("Addition");
  EXPECT_EQ(dialog_call["request"]["command"]["action"], "capabilities");
  EXPECT_LE(dialog_call.value("deadlineMs", 0), wendle::test::grpc_deadline_ceiling_ms(15'000));
  EXPECT_GT(dialog_call.value("deadlineMs", 0), 10'000);
  // A refusal of the sidecar is the command's answer as it came.
  EXPECT_TRUE(code_of(addition({{"action", "templates"}, {"expectedRevision", kRevision}}))
                  .starts_with("editor_revision_conflict:"));
}

}  // namespace watermark_commands_test
}  // namespace wendle::commands::test
