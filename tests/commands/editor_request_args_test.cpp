// The editor commands whose `request` is an argument record: a bad record is refused with the
// exact argument error before the command does anything, a good one passes to the body.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/app/fake_shell_port.hpp"
#include "tests/commands/command_test_support.hpp"

namespace wendle::app {
namespace {

using testing::answer_text;
using testing::call_command;
using testing::json_payload;

// Calls editor commands by name on an application built over a fake shell port and compares the
// text of the answer with an argument error or with its absence. The two table tests go through
// `answer`, which puts the raw request text into a payload with a fixed session, while `rest_of`
// adds the further argument one command needs, so that the request alone decides the outcome. The
// last test writes whole payloads itself, because it leaves arguments out to show which one is
// taken first. Error texts are compared exactly, so renaming or reordering a field of a request
// record changes what is expected here.
class EditorRequestArgs : public ::testing::Test {
 protected:
  // Declared before `app` because members are built in this order and the initializer of `app`
  // uses the port; it is also destroyed after `app`.
  testing::FakeShellPort port;
  // gtest builds a fixture object for each test, so no test sees the state another one left in its
  // application.
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));

  // The answer to `command` called with the session "s", `request` and the further members
  // `rest` (each with its leading comma).
  std::string answer(const std::string& command, std::string_view request,
                     std::string_view rest = "") {
    // The payload is joined as text, not built as a JSON value, so the request reaches the parser
    // exactly as the row spells it. With the output path added it reads
    // `{"sessionId":"s","request":{...},"outputPath":"/tmp/merged.pdf"}`.
    const std::string payload =
        R"({"sessionId":"s","request":)" + std::string(request) + std::string(rest) + "}";
    // A failure comes back as a string that starts with `error:`, which is what the tests below
    // match on.
    return answer_text(call_command(*app, command, json_payload(payload)).answer);
  }
};

// One refused request. Only the end of the message is stored, as the loop puts the common
// beginning in front of it.
struct Case {
  const char* command;
  // Raw JSON, pasted in without quoting: `null` is a null value, and a JSON string must bring its
  // own quotes, as `"list"` does.
  const char* request;
  const char* message;  // after "invalid args `request` for command `{command}`: "
};

// What each command needs besides its request.
std::string_view rest_of(std::string_view command) {
  // The text starts with a comma because it follows the request inside the same object. Both
  // results are literals, so the returned view stays valid.
  return command == "editor_merge_output" ? R"(,"outputPath":"/tmp/merged.pdf")" : "";
}

// The commands are run for real here, but only the kind of answer is checked, since no engine
// stands behind them.
TEST_F(EditorRequestArgs, AGoodRequestReachesTheBody) {
  // Records come in two forms, an object with named members and an array with the values by
  // position: `{"previewId":"p1"}` names its value, `["p1",true]` relies on the order. The page
  // list of `editor_merge_output` mixes both forms. Several objects leave members out, down to
  // `{}` for `editor_icons`, so these rows also hold which fields are optional.
  const std::pair<const char*, const char*> good[] = {
      {"editor_delete_preview", R"({"elementId":"e1"})"},
      {"editor_drag_layers", R"(["r","v",0,1.5,[["k",["t"]]]])"},
      {"editor_merge_output", R"({"pages":[{"sourceId":"current","page":1},["m1",2]]})"},
      {"editor_page_history", R"({"action":"undo"})"},
      {"editor_page_output", R"({"operation":"split","mode":"every_page"})"},
      {"editor_page_preview", R"({"operation":"delete","pages":[2],"expectedRevision":"r"})"},
      {"editor_stamp_library", R"({"expectedRevision":"r","action":"list"})"},
      {"editor_watermark_addition", R"({"action":"templates","expectedRevision":"r"})"},
      {"editor_word_start",
       R"({"requestId":"a","expectedRevision":"b","pages":[1],"format":"word",)"
       R"("options":["preserve",false,false]})"},
      {"editor_text_preflight",
       R"({"page":0,"bbox":[0,0,1,1],"text":"t","fontAssetId":"f","fontSize":9,"origin":[1,2]})"},
      {"editor_text_preview", R"({"operations":[{"operation":"delete","targetUnitId":"u"}]})"},
      {"editor_source_text_check", R"({"expectedRevision":"r","operations":[]})"},
      {"editor_text_commit", R"({"previewId":"p1"})"},
      {"editor_page_commit", R"(["p1",true])"},
      {"editor_unknown_unicode_commit", R"({"previewId":"p1","acceptWarnings":false})"},
      {"editor_unknown_unicode_preview",
       R"({"page":0,"sourceId":"s","revision":"r","text":"x","fontAssetId":"f"})"},
      {"editor_optional_content_view",
       R"({"expectedRevision":"r","expectedViewRevision":"v","page":0,"states":{"L":true}})"},
      {"editor_optional_content_preview",
       R"({"expectedRevision":"r","action":"rename","layerId":"L","name":"n"})"},
      {"editor_icons", "{}"},
  };
  // The body runs: it answers its own code (no body yet, or no engine beside the test program),
  // never an argument error.
  for (const auto& [command, request] : good) {
    // Only the prefix is tested, so another error code passes as well; what this proves is that
    // neither the request nor a later argument was refused.
    EXPECT_FALSE(answer(command, request, rest_of(command)).starts_with("error:invalid args"))
        << command;
  }
}

// Session and output path are valid in each row, so the request is the only argument that can be
// refused.
TEST_F(EditorRequestArgs, ABadRequestIsRefusedWithItsExactText) {
  // Where a request has several faults, the text shows which one is met first. In
  // `{"page":-1,"bbox":"x"}` the answer is about `bbox`, so -1 is accepted as a page there, while
  // -2 in the `pages` of `editor_page_preview` fails as a usize. An array is measured against the
  // whole record: five values for `editor_text_preflight` are refused because the record has 10
  // elements, although an object with only six members passes in the test above.
  const Case cases[] = {
      {"editor_page_preview", R"({"pages":[1,-2]})", "invalid value: integer `-2`, expected usize"},
      {"editor_page_preview", "null", "invalid type: null, expected struct PageMutationRequest"},
      {"editor_page_preview", R"(["delete"])",
       "invalid length 1, expected struct PageMutationRequest with 5 elements"},
      {"editor_page_history", "{}", "missing field `action`"},
      {"editor_delete_preview", "[]",
       "invalid length 0, expected struct DeletePreviewRequest with 1 element"},
      {"editor_drag_layers", R"({"revision":"r","pageId":0})",
       "unknown field `pageId`, expected one of `revision`, `viewRevision`, `page`, `scale`, "
       "`groups`"},
      {"editor_merge_output", R"({"pages":["current"]})",
       "invalid type: string \"current\", expected struct EditorMergeOutputPage"},
      {"editor_page_output", R"({"operation":"split","targetBytes":1.5})",
       "invalid type: floating point `1.5`, expected u64"},
      {"editor_stamp_library", R"("list")",
       "invalid type: string \"list\", expected struct StampLibraryRequest"},
      {"editor_stamp_library",
       R"({"expectedRevision":"r","action":"save","style":{"stampText":""}})",
       "unknown field `stampText`, expected one of `stamp_text`, `stamp_shape`, "
       "`stamp_keep_proportion`, `font_asset_id`, `font_size`, `color`, `border_width`, "
       "`image_asset_id`"},
      {"editor_watermark_addition", R"("templates")",
       "invalid type: string \"templates\", expected struct WatermarkAdditionRequest"},
      {"editor_watermark_addition",
       R"({"action":"save-template","expectedRevision":"r","style":[]})",
       "invalid length 0, expected struct WatermarkStyle with 22 elements"},
      {"editor_word_start", R"({"requestId":"a"})", "missing field `expectedRevision`"},
      {"editor_word_start", R"(["a","b",[1],"word",{"mode":"m"}])", "missing field `allowRaster`"},
      {"editor_text_commit", "[]",
       "invalid length 0, expected struct TextCommitRequest with 2 elements"},
      {"editor_text_commit", R"({"previewId":"p","acceptWarnings":null})",
       "invalid type: null, expected a boolean"},
      {"editor_page_commit", R"(["p",false,1])",
       "invalid length 3, expected fewer elements in array"},
      {"editor_unknown_unicode_commit", R"({"acceptWarnings":true})", "missing field `previewId`"},
      {"editor_text_preflight", R"({"page":-1,"bbox":"x"})",
       "invalid type: string \"x\", expected an array of length 4"},
      {"editor_text_preflight", R"([0,[0,0,1,1],"t","f",12])",
       "invalid length 5, expected struct TextPreflightRequest with 10 elements"},
      {"editor_text_preview", R"({"operations":null})", "invalid type: null, expected a sequence"},
      // A fault deep inside an operation's table fails the whole argument with its own text.
      {"editor_text_preview", R"({"operations":[{"table":{"border":{"colour":[0,0,0,1]}}}]})",
       "unknown field `colour`, expected one of `color`, `width`, `lineStyle`, `scope`"},
      {"editor_source_text_check", R"({"expectedRevision":"r","operation":"update"})",
       "invalid type: string \"update\", expected struct TextPreviewOperation"},
      {"editor_source_text_check", R"({"expectedRevision":"r","check":true})",
       "unknown field `check`, expected one of `expectedRevision`, `operation`, `operations`"},
      {"editor_unknown_unicode_preview", R"([0,"s","r","t"])",
       "invalid length 4, expected struct UnknownUnicodePreviewRequest with 5 elements"},
      {"editor_optional_content_view", R"({"expectedRevision":"r","states":[]})",
       "invalid type: sequence, expected a map"},
      {"editor_optional_content_preview", R"({"expected_revision":"r"})",
       "unknown field `expected_revision`, expected one of `expectedRevision`, "
       "`expectedViewRevision`, `action`, `layerId`, `configId`, `name`, `states`, `targetIds`, "
       "`order`, `deleteMode`, `reset`, `page`"},
      {"editor_icons", "5", "invalid type: integer `5`, expected struct IconifyRequest"},
      {"editor_icons", R"({"query":"home","size":24})",
       "unknown field `size`, expected one of `query`, `prefix`, `style`, `offset`, `name`"},
  };
  for (const auto& c : cases) {
    // The comparison covers the full string, so wording, backquotes and the order of the listed
    // field names all count.
    EXPECT_EQ(
        answer(c.command, c.request, rest_of(c.command)),
        "error:invalid args `request` for command `" + std::string(c.command) + "`: " + c.message)
        << c.command << " " << c.request;
  }
}

// Each payload lacks one argument or more, and the name in the error tells how far the reading of
// the arguments came.
TEST_F(EditorRequestArgs, TheSessionIsTakenBeforeTheRequestAndLaterArgumentsAfterIt) {
  // Sends the payload as it stands; unlike `answer`, it adds no session and no further argument.
  auto payload_answer = [&](std::string command, std::string_view payload) {
    return answer_text(call_command(*app, std::move(command), json_payload(payload)).answer);
  };
  // A missing argument has its own text after the common prefix, and that text names the command a
  // second time.
  EXPECT_EQ(payload_answer("editor_icons", R"({"sessionId":"s"})"),
            "error:invalid args `request` for command `editor_icons`: command editor_icons missing "
            "required key request");
  // `{}` lacks both arguments, yet only `sessionId` is reported: the first fault ends the reading.
  EXPECT_EQ(payload_answer("editor_text_commit", "{}"),
            "error:invalid args `sessionId` for command `editor_text_commit`: command "
            "editor_text_commit missing required key sessionId");
  EXPECT_EQ(payload_answer("editor_word_start", "{}"),
            "error:invalid args `sessionId` for command `editor_word_start`: command "
            "editor_word_start missing required key sessionId");
  // With the session present, the same command goes on to complain about the request.
  EXPECT_EQ(payload_answer("editor_word_start", R"({"sessionId":"s"})"),
            "error:invalid args `request` for command `editor_word_start`: command "
            "editor_word_start missing required key request");
  // A bad request is reported before the missing output path that follows it.
  EXPECT_EQ(
      payload_answer("editor_merge_output", R"({"sessionId":"s","request":{}})"),
      "error:invalid args `request` for command `editor_merge_output`: missing field `pages`");
  // An empty page list is enough for the request to pass as an argument, so the missing output
  // path is now the first fault.
  EXPECT_EQ(payload_answer("editor_merge_output", R"({"sessionId":"s","request":{"pages":[]}})"),
            "error:invalid args `outputPath` for command `editor_merge_output`: command "
            "editor_merge_output missing required key outputPath");
}

}  // namespace
}  // namespace wendle::app
