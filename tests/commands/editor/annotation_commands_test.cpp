// The annotation and stamp commands as the front end calls them, against the real stand-in
// engine: an absent page, preview or hidden list kept apart from a given one, the view's bytes
// handed over raw, the stamp library, and the ids and actions refused before the engine starts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/command_frame.hpp"
#include "tests/commands/command_fixture.hpp"
#include "tests/support/grpc_deadline.hpp"

namespace wendle::commands::test {
namespace annotation_commands_test {

using nlohmann::json;

// open_document asserts that the engine hands out exactly these two ids, so the tests can write
// them into requests without reading them back.
constexpr const char* kSession = "session-1";
constexpr const char* kRevision = "revision-1-1";

// Yields an empty string for a call that succeeded. An EXPECT_EQ against a code therefore also
// fails when the call was unexpectedly accepted, while an EXPECT_NE passes on success too.
std::string annotation_code(const app::testing::CallResult& result) {
  return result.answer ? std::string() : result.answer.error().code;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. The early return then
// keeps a failed answer from being dereferenced, and the caller gets a null json. An answer that
// holds something other than JsonText makes std::get throw.
json annotation_json(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer) << annotation_code(result);
  if (!result.answer) return {};
  return json::parse(std::get<app::JsonText>(*result.answer).text);
}

// The time a logged call still had when it arrived: a little under the 15 s of every annotation
// route.
void expect_annotation_deadline(const json& call) {
  // A record without a deadline counts as 0 and so fails the lower bound instead of slipping
  // through.
  const int left = call.value("deadlineMs", 0);
  EXPECT_GT(left, 10'000) << call.dump().substr(0, 200);
  EXPECT_LE(left, wendle::test::grpc_deadline_ceiling_ms(15'000)) << call.dump().substr(0, 200);
}

class AnnotationCommands : public CommandFixture {
 protected:
  // Must run before a test uses kSession, kRevision or pdf_path. A failed ASSERT here leaves only
  // this helper; the test body carries on.
  void open_document() {
    pdf_path = write_pdf("doc.pdf", 2);
    const json opened = open_session(pdf_path);
    ASSERT_EQ(opened["sessionId"], kSession);
    ASSERT_EQ(opened["artifactRevisionId"], kRevision);
  }

  // Takes the request in either of its forms, object or array, and passes it on unchanged under
  // "request".
  json stamps(const json& request) {
    return annotation_json(
        call("editor_stamp_library", {{"sessionId", kSession}, {"request", request}}));
  }

  // The annotation view the engine was last asked for.
  json last_view_request() {
    // Only the latest read is looked at, so each view call has to be checked before the next one
    // is made.
    const auto reads = engine_calls("/kelvor.sidecar.v2.ResourceService/ReadResource");
    EXPECT_FALSE(reads.empty());
    return reads.empty() ? json() : reads.back()["request"]["annotationView"];
  }

  std::filesystem::path pdf_path;
};

TEST_F(AnnotationCommands, APageIsSentOnlyWhenGiven) {
  open_document();
  const json whole = annotation_json(
      call("editor_annotations",
           {{"sessionId", kSession}, {"expectedRevision", kRevision}, {"page", nullptr}}));
  EXPECT_EQ(whole["artifactRevisionId"], kRevision);
  EXPECT_TRUE(call("editor_annotations",
                   {{"sessionId", kSession}, {"expectedRevision", kRevision}, {"page", 0}})
                  .answer);
  const auto lists = engine_calls("/kelvor.sidecar.v2.AnnotationService/ListAnnotations");
  ASSERT_EQ(lists.size(), 2u);
  // Tests for the key itself, because a null page sent on as 0 would look the same as the second
  // call, which asks for page 0.
  EXPECT_FALSE(lists[0]["request"].contains("page")) << lists[0]["request"].dump();
  EXPECT_EQ(lists[1]["request"]["page"], 0) << "page 0 is a page, not none";
  expect_annotation_deadline(lists[1]);

  EXPECT_EQ(annotation_code(
                call("editor_annotations", {{"sessionId", kSession}, {"expectedRevision", ""}})),
            "editor_revision_invalid");
}

TEST_F(AnnotationCommands, TheViewHidesAllWithoutAListAndExactlyTheListedWithOne) {
  open_document();
  std::ifstream in(pdf_path, std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(in)), {});

  auto all_hidden =
      call("editor_annotations_view", {{"sessionId", kSession}, {"expectedRevision", kRevision}});
  ASSERT_TRUE(all_hidden.answer) << annotation_code(all_hidden);
  // A reference into all_hidden, which has to stay alive while the bytes are compared.
  const auto& bytes = std::get<app::CommandBytes>(*all_hidden.answer);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), document) << "the bytes pass raw";
  EXPECT_EQ(last_view_request(), json({{"hideAll", true}}));

  // The list is spelled json::array() because an empty pair of braces would become null, the same
  // as no list.
  EXPECT_TRUE(
      call("editor_annotations_view",
           {{"sessionId", kSession}, {"expectedRevision", kRevision}, {"hiddenIds", json::array()}})
          .answer);
  EXPECT_EQ(last_view_request(), json::object()) << "an empty list hides none";

  EXPECT_TRUE(call("editor_annotations_view", {{"sessionId", kSession},
                                               {"expectedRevision", kRevision},
                                               {"previewId", nullptr},
                                               {"hiddenIds", {"annot-2", "annot-1"}}})
                  .answer);
  // Comparing the whole object also shows that the null previewId was left out and hideAll was not
  // set. Arrays compare in order, so annot-2 must still come before annot-1.
  EXPECT_EQ(last_view_request(), json({{"hiddenIds", {"annot-2", "annot-1"}}}));

  // A preview id travels to the engine, which knows no such preview.
  auto preview =
      call("editor_annotations_view",
           {{"sessionId", kSession}, {"expectedRevision", kRevision}, {"previewId", "preview-9"}});
  EXPECT_EQ(annotation_code(preview), "editor_preview_not_found:field=annotation_view.preview_id");
  // The refused read is in the engine's log, so the error above came after the id had been sent.
  EXPECT_EQ(last_view_request()["previewId"], "preview-9");
}

TEST_F(AnnotationCommands, TheStampLibrarySavesListsAndSendsOnlyTheMembersGiven) {
  open_document();
  const json empty = stamps({{"expectedRevision", kRevision}, {"action", "list"}});
  EXPECT_EQ(empty["schemaVersion"], "stamp_templates/1");
  const auto first = engine_calls("/kelvor.sidecar.v2.AnnotationService/ManageStamps");
  ASSERT_EQ(first.size(), 1u);
  expect_annotation_deadline(first[0]);
  // Whole-object equality: members the caller left out, such as name and style, must not turn up
  // as nulls.
  EXPECT_EQ(first[0]["request"]["command"],
            json({{"expectedRevision", kRevision}, {"action", "list"}}));

  const json saved = stamps({{"expectedRevision", kRevision},
                             {"action", "save"},
                             {"name", "Approved"},
                             {"style", {{"stamp_text", "OK"}}}});
  ASSERT_EQ(saved["items"].size(), 1u) << saved.dump();
  // The id is taken from the reply, since the request to save carries none.
  const std::string id = saved["items"][0]["id"];
  // The array form of the request, as the front end may send it.
  const json recent = stamps(json::array({kRevision, "recent", nullptr, nullptr, id, nullptr}));
  // In the array form the place decides the meaning: revision first, action second, the stamp's id
  // fifth, with null for each member not given.
  EXPECT_EQ(recent["recent"][0], id) << recent.dump();
}

TEST_F(AnnotationCommands, MalformedSessionIdsAndActionsAreRefusedBeforeTheEngineStarts) {
  // Covers an empty id, one character over the limit of 128, a dot, a slash and a letter outside
  // ASCII (two bytes in UTF-8).
  for (const std::string& session : {std::string(), std::string(129, 's'), std::string("a.b"),
                                     std::string("a/b"), std::string("\xc3\xa9")}) {
    EXPECT_EQ(annotation_code(call("editor_annotations",
                                   {{"sessionId", session}, {"expectedRevision", kRevision}})),
              "annotation_request_invalid");
    EXPECT_EQ(annotation_code(call("editor_annotations_view",
                                   {{"sessionId", session}, {"expectedRevision", kRevision}})),
              "annotation_request_invalid");
    // The stamp command refuses the same ids under its own code, unlike the two annotation
    // commands above.
    EXPECT_EQ(
        annotation_code(call("editor_stamp_library",
                             {{"sessionId", session},
                              {"request", {{"expectedRevision", kRevision}, {"action", "list"}}}})),
        "annotation_stamp_request_invalid");
  }
  // Actions match exactly: a capital letter or a trailing space is enough to be refused.
  for (const char* action : {"List", "delete", "", "list "}) {
    EXPECT_EQ(
        annotation_code(call("editor_stamp_library",
                             {{"sessionId", kSession},
                              {"request", {{"expectedRevision", kRevision}, {"action", action}}}})),
        "annotation_stamp_request_invalid")
        << action;
  }
  // This has to come before the 128-character call below, which does reach the engine. For the
  // same reason the test never calls open_document.
  EXPECT_TRUE(engine_calls().empty()) << "the engine was started";

  // A session id of 128 characters is well formed: the call reaches the sidecar.
  EXPECT_NE(annotation_code(call("editor_annotations", {{"sessionId", std::string(128, 's')},
                                                        {"expectedRevision", kRevision}})),
            "annotation_request_invalid");
  // Needed beside the check above, which any other error code would also satisfy.
  EXPECT_FALSE(engine_calls().empty());
}

TEST_F(AnnotationCommands, AByteBodyThatThrowsAnswersTheFailedCodeAndTheNextCallWorks) {
  // Runs the task body directly with a lambda that throws. The return type is written out because
  // a body that only throws would otherwise be deduced as void.
  auto thrown = run_bytes_task_body(app(), "annotation_command_failed",
                                    []() -> BytesResult { throw std::runtime_error("broken"); });
  ASSERT_FALSE(thrown);
  // The caller sees the code passed in as the second argument, not the exception's text "broken".
  EXPECT_EQ(thrown.error().code, "annotation_command_failed");

  open_document();
  EXPECT_TRUE(
      call("editor_annotations_view", {{"sessionId", kSession}, {"expectedRevision", kRevision}})
          .answer);
}

}  // namespace annotation_commands_test
}  // namespace wendle::commands::test
