// Blank documents and saving, through the dispatcher against the real stand-in engine and maker:
// what reaches the target file is exactly the session's committed revision, a failed save leaves
// the old file and no temporary file, and each save leaves its usage event.
#include "commands/editor/document_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "editor/router/session_route_path.hpp"
#include "tests/commands/command_fixture.hpp"
#include "tests/support/file_modes.hpp"
#include "tests/support/grpc_deadline.hpp"

namespace wendle::commands::test {
namespace document_commands_test {

using app::testing::answer_text;
using nlohmann::json;

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The answer of a save that wrote `document`.
std::string saved_size(const std::string& document) {
  return json{{"fileSize", document.size()}}.dump();
}

// A usage event as save_events lists it.
json save_event(std::string_view name, json properties) {
  json event = json::object();
  event[std::string(name)] = std::move(properties);
  return event;
}

std::vector<std::string> export_temporaries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".pdf-export-")) names.push_back(name);
  }
  return names;
}

class DocumentCommands : public CommandFixture {
 protected:
  void sign_in_keeping_events() {
    start_maker_keeping_events();
    sign_in();
  }

  // The save events queued so far, each as {"name": properties}.
  std::vector<json> save_events() { return queued_events("pdf_save_"); }

  // POSTs `body` to the session route of session-1 whose path segments are `rest`; the reply.
  json post_route(std::initializer_list<std::string_view> rest, const json& body) {
    auto client = app::ensure_sidecar_client(app());
    EXPECT_TRUE(client);
    auto path = editor::router::session_route_path("session-1", rest);
    auto answer = send_route(
        *client, {.method = "POST", .path = *path, .body = &body, .deadline = kPostDeadline});
    EXPECT_TRUE(answer) << *path << ": " << (answer ? "" : answer.error().code);
    return answer ? json::parse(std::get<editor::router::JsonReply>(*answer).text) : json();
  }

  // Rotates page 1 of session-1 and commits it; the committed revision's bytes (the preview's).
  std::string commit_a_rotation() {
    const json preview =
        post_route({"pages", "preview"},
                   {{"operation", "rotate"}, {"pages", json::array({1})}, {"degrees", 90}});
    auto client = app::ensure_sidecar_client(app());
    auto path = editor::router::session_route_path(
        "session-1", {"previews", preview["previewId"].get<std::string>(), "pdf"});
    auto bytes = send_route(*client, {.method = "GET", .path = *path, .deadline = kGetDeadline});
    EXPECT_TRUE(bytes);
    const json committed = post_route({"pages", "commit"}, {{"previewId", preview["previewId"]}});
    EXPECT_EQ(committed["artifactRevisionId"], "revision-1-2");
    if (!bytes) return {};
    const auto& content = std::get<editor::router::ByteReply>(*bytes);
    return std::string(content.begin(), content.end());
  }

  app::testing::CallResult save_as(const std::filesystem::path& target) {
    return call("editor_save_pdf_as",
                {{"sessionId", "session-1"}, {"outputPath", target.string()}});
  }

  // A failed save-as over an existing file leaves it and no temporary file, and records the
  // failure's class.
  void expect_failed_save_keeps_target(std::string_view code, std::string_view category) {
    const auto target = dir.path() / "kept.pdf";
    std::ofstream(target) << "the old content";
    EXPECT_EQ(answer_text(save_as(target).answer), "error:" + std::string(code));
    EXPECT_EQ(file_text(target), "the old content");
    EXPECT_TRUE(export_temporaries(dir.path()).empty());
    EXPECT_EQ(save_events(), std::vector{save_event("pdf_save_failed", {{"errorCode", category}})});
  }
};

TEST_F(DocumentCommands, ABlankSessionIsOneFreshPageMadeWithinThePostDeadline) {
  const auto made = call("editor_create_blank_session", json::object());
  ASSERT_TRUE(made.answer) << answer_text(made.answer);
  const json session = json::parse(answer_text(made.answer));
  EXPECT_EQ(session["sessionId"], "session-1");
  EXPECT_EQ(session["pageCount"], 1);
  EXPECT_GT(session["fileSize"].get<std::uint64_t>(), 0u);

  const auto calls = engine_calls("/kelvor.sidecar.v2.SessionService/CreateBlank");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_GT(calls[0]["deadlineMs"].get<int>(), 100'000);
  EXPECT_LE(calls[0]["deadlineMs"].get<int>(), wendle::test::grpc_deadline_ceiling_ms(120'000));
}

TEST_F(DocumentCommands, SaveAsWritesTheCommittedRevisionAndSaveRewritesIt) {
  sign_in_keeping_events();
  const auto target = dir.path() / "saved.PDF";
  // A session id that could leave its route is refused before the sidecar starts.
  EXPECT_EQ(answer_text(call("editor_save_pdf_as",
                             {{"sessionId", "../session-1"}, {"outputPath", target.string()}})
                            .answer),
            "error:editor_save_pdf_as_request_invalid");
  EXPECT_TRUE(engine_calls().empty());

  open_session(write_pdf("doc.pdf", 2));
  const std::string committed = commit_a_rotation();
  ASSERT_FALSE(committed.empty());
  ASSERT_NE(committed, file_text(dir.path() / "doc.pdf"));

  EXPECT_EQ(answer_text(call("editor_save_pdf", {{"sessionId", "session-1"}}).answer),
            "error:editor_save_path_missing");
  EXPECT_EQ(answer_text(save_as(target).answer), saved_size(committed));
  EXPECT_EQ(file_text(target), committed);

  std::ofstream(target) << "changed meanwhile";
  EXPECT_EQ(answer_text(call("editor_save_pdf", {{"sessionId", "session-1"}}).answer),
            saved_size(committed));
  EXPECT_EQ(file_text(target), committed);
  EXPECT_TRUE(export_temporaries(dir.path()).empty());

  EXPECT_EQ(save_events(),
            (std::vector{save_event("pdf_save_failed", {{"errorCode", "save_failed"}}),
                         save_event("pdf_save_failed", {{"errorCode", "save_failed"}}),
                         save_event("pdf_save_succeeded",
                                    {{"fileSizeBucket", "lt_1mb"}, {"saveMode", "save_as"}}),
                         save_event("pdf_save_succeeded", {{"fileSizeBucket", "lt_1mb"}})}));
}

// A save replaces the content, not who may read it; a new file gets what any new file of the user
// gets.
TEST_F(DocumentCommands, SaveAsKeepsThePermissionsOfTheFileItReplaces) {
  sign_in();
  open_session(write_pdf("doc.pdf", 1));
  const auto replaced = dir.path() / "private.pdf";
  std::ofstream(replaced) << "the old content";
  std::filesystem::permissions(
      replaced, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(save_as(replaced).answer);
  EXPECT_EQ(wendle::test::permission_bits(replaced), 0600u);
  EXPECT_TRUE(file_text(replaced).starts_with("%PDF-"));

  const wendle::test::ScopedUmask umask(027);
  const auto fresh = dir.path() / "fresh.pdf";
  ASSERT_TRUE(save_as(fresh).answer);
  EXPECT_EQ(wendle::test::permission_bits(fresh), 0640u);
  EXPECT_TRUE(export_temporaries(dir.path()).empty());
}

TEST_F(DocumentCommands, SignedOutSavesNothing) {
  start_maker_keeping_events();
  expect_failed_save_keeps_target("auth_required", "authentication_failed");
  EXPECT_TRUE(engine_calls().empty()) << "the sidecar is not even started";
}

TEST_F(DocumentCommands, ADigestInUpperCaseHexadecimalSavesNothing) {
  script(
      R"("/kelvor.sidecar.v2.ArtifactService/ReadArtifact": [{"stream": {"upperCaseDigest": true}}])");
  sign_in_keeping_events();
  open_session(write_pdf("doc.pdf", 1));
  expect_failed_save_keeps_target("sidecar_bytes_digest_mismatch", "unknown");
  EXPECT_EQ(answer_text(call("editor_save_pdf", {{"sessionId", "session-1"}}).answer),
            "error:editor_save_path_missing")
      << "a failed save-as records no save path";
}

}  // namespace document_commands_test
}  // namespace wendle::commands::test
