// The agent's extracts through the dispatcher against the real stand-in engine and maker: page
// previews as data URLs with their bounds, the export into the chosen file with the report after
// the write, and each check and failure with what it leaves on disk and sends; the cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/base64.hpp"
#include "base/sha256.hpp"
#include "tests/commands/command_fixture.hpp"
#include "tests/support/folder_files.hpp"

namespace wendle::commands::test {
namespace agent_extract_test {

using nlohmann::json;
namespace fs = std::filesystem;
using Status = app::FileDialogResult::Status;

constexpr const char* kSession = "session-1";
// The engine has an extract under this id without a chat before it, which is why most tests can
// export straight after opening the document.
constexpr const char* kOutput = "out-1";
constexpr const char* kAgent = "/kelvor.sidecar.v2.AgentService/";

std::string agent_method(const char* name) { return std::string(kAgent) + name; }

std::string code_of(const app::testing::CallResult& result) {
  return result.answer ? "ok" : result.answer.error().code;
}

// The text of the answer, or "error:" and the code; a command that answers nothing gives "null".
std::string answer_of(const app::testing::CallResult& result) {
  return app::testing::answer_text(result.answer);
}

// The members of `methods` without their braces, as CommandFixture::script takes them.
std::string engine_script(const json& methods) {
  const std::string text = methods.dump();
  return text.substr(1, text.size() - 2);
}

// The bytes of a preview's data URL; none when the preview failed.
std::vector<std::uint8_t> image_of(const app::testing::CallResult& result) {
  constexpr std::string_view kPrefix = "data:image/png;base64,";
  EXPECT_TRUE(result.answer) << code_of(result);
  if (!result.answer) return {};
  // The answer is a JSON string, so it is parsed to take off the quotes and escapes before the
  // prefix is compared.
  const std::string url = json::parse(std::get<app::JsonText>(*result.answer).text);
  // Prints only the first 40 characters, because the URL of a four-mebibyte image runs to more
  // than five million.
  EXPECT_TRUE(url.starts_with(kPrefix)) << url.substr(0, 40);
  // Base64 that can't be decoded gives an empty list, which then fails the caller's check of the
  // size.
  return base::base64_decode(url.substr(kPrefix.size())).value_or(std::vector<std::uint8_t>{});
}

class AgentExtract : public CommandFixture {
 protected:
  fs::path open_document() {
    document = write_pdf("doc.pdf", 2);
    const json opened = open_session(document);
    EXPECT_EQ(opened["sessionId"], kSession);
    return document;
  }

  // The page is unsigned and is not limited here, so tests can pass 0 and 21 through to the
  // command.
  app::testing::CallResult preview(std::uint64_t page, const std::string& output = kOutput,
                                   const std::string& session = kSession) {
    return call("editor_agent_extract_preview",
                {{"sessionId", session}, {"outputId", output}, {"pageNumber", page}});
  }

  app::testing::CallResult export_extract(const std::string& sha256,
                                          const std::string& output = kOutput,
                                          const std::string& session = kSession) {
    return call("editor_agent_extract_export",
                {{"sessionId", session}, {"outputId", output}, {"sha256", sha256}});
  }

  // The digest of the candidate's file as the engine's extract record gives it.
  std::string extract_digest() {
    auto client = app::ensure_sidecar_client(app());
    EXPECT_TRUE(client);
    auto answer = editor::router::route_sidecar_request(
        {.client = *client,
         .method = "GET",
         .path = std::string("/v1/editor/sessions/") + kSession + "/agent/extract/" + kOutput +
                 "/status",
         .deadline = std::chrono::seconds(10)});
    // The streamed error code is evaluated only when the expectation fails, so a good answer is
    // never asked for its error.
    EXPECT_TRUE(answer) << answer.error().code;
    if (!answer) return {};
    return json::parse(std::get<editor::router::JsonReply>(*answer).text)["sha256"];
  }

  // Queues the answer for one dialog. Each export that should get past the dialog needs its own
  // call; with nothing queued, the dialog counts as closed.
  void choose(const fs::path& target) {
    port.dialog_answers.push_back(app::FileDialogResult{Status::chosen, {target}});
  }

  // A folder apart from the test's document, so that a listing shows only what an export left
  // there. Calling it again does no harm.
  fs::path out_folder() {
    const fs::path folder = dir.path() / "out";
    fs::create_directories(folder);
    return folder;
  }

  fs::path document;
};

TEST_F(AgentExtract, APageComesAsAPngDataUrlOfAtMostFourMebibytes) {
  // Four entries of one call each around the two bounds: 8 bytes is the shortest image accepted
  // and 4 x 1024 x 1024 = 4,194,304 the longest. The fifth preview finds the script used up and
  // gets the engine's own page.
  script(engine_script({{agent_method("PreviewExtract"),
                         {{{"calls", 1}, {"resourceBytes", 8}},
                          {{"calls", 1}, {"resourceBytes", 4'194'304}},
                          {{"calls", 1}, {"resourceBytes", 4'194'305}},
                          {{"calls", 1}, {"resourceBytes", 7}}}}}));
  open_document();
  // Exactly the signature: twelve characters of Base64 with one "=".
  EXPECT_EQ(answer_of(preview(1)), "\"data:image/png;base64,iVBORw0KGgo=\"");
  // Page 20 is accepted although the document has two pages: the command checks a fixed range, not
  // the length of the extract.
  EXPECT_EQ(image_of(preview(20)).size(), 4'194'304u);
  EXPECT_EQ(code_of(preview(2)), "agent_extract_preview_invalid");  // one byte more
  EXPECT_EQ(code_of(preview(3)), "agent_extract_preview_invalid");  // short of the signature
  // The engine's own page: the extract's first page (the document's first) drawn as a PNG.
  const std::vector<std::uint8_t> first = image_of(preview(1));
  ASSERT_GT(first.size(), 100u);
  EXPECT_EQ(std::string(first.begin(), first.begin() + 8), "\x89PNG\r\n\x1a\n");
  const auto sent = engine_calls(agent_method("PreviewExtract"));
  // The two refused images count as well, since their size can be judged only after the engine has
  // sent them.
  ASSERT_EQ(sent.size(), 5u);
  EXPECT_EQ(sent.back()["request"]["pageNumber"], 1);
  EXPECT_EQ(sent.back()["request"]["outputId"], kOutput);
}

TEST_F(AgentExtract, BadIdsAndPagesAreRefusedBeforeAnythingIsSent) {
  struct Case {
    std::string session;
    std::string output;
    std::uint64_t page;
    const char* code;
  };
  // 0 and 21 are the nearest pages outside the range. The last row is wrong in both id and page
  // and gets the id's code, so the ids are checked first.
  const std::vector<Case> cases = {
      {kSession, kOutput, 0, "agent_extract_preview_page_invalid"},
      {kSession, kOutput, 21, "agent_extract_preview_page_invalid"},
      {kSession, std::string(129, 'o'), 1, "agent_extract_id_invalid"},
      {"", kOutput, 1, "agent_extract_id_invalid"},
      {kSession, "a/b", 1, "agent_extract_id_invalid"},
      {kSession, "a/b", 0, "agent_extract_id_invalid"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(code_of(preview(c.page, c.output, c.session)), c.code) << c.output << c.page;
  EXPECT_TRUE(engine_calls().empty());
}

TEST_F(AgentExtract, AnExportWritesTheCheckedFileAndReportsItAfterTheWrite) {
  sign_in();
  open_document();
  const std::string digest = extract_digest();
  // A name outside ASCII with an upper-case ending: both have to pass the check for a PDF and
  // reach the disk unchanged.
  const fs::path target = out_folder() / "摘录.PDF";
  // The unnamed stream closes at the end of the statement, so the earlier file is complete before
  // the export replaces it.
  std::ofstream(target) << "an earlier file";
  choose(target);
  const std::string written = answer_of(export_extract(digest));
  // The size is read from the disk after the export has returned, so it is that of the new file
  // and not of the earlier one.
  EXPECT_EQ(written, R"({"fileSize":)" + std::to_string(fs::file_size(target)) +
                         R"(,"exportRecorded":true})");
  EXPECT_EQ(base::sha256_hex(wendle::test::file_contents(target)), digest);
  // The target is alone in its folder, so no temporary file stayed beside it.
  EXPECT_EQ(wendle::test::sorted_names_in(target.parent_path()),
            std::vector<std::string>{"摘录.PDF"});

  const auto dialogs = port.dialog_requests();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].mode, app::FileDialogRequest::Mode::save);
  EXPECT_EQ(dialogs[0].filter_name, "PDF");
  EXPECT_EQ(dialogs[0].extensions, std::vector<std::string>{"pdf"});
  EXPECT_EQ(dialogs[0].preset_file_name, "PDF任务结果.pdf");

  const auto confirms = engine_calls(agent_method("ConfirmExtract"));
  ASSERT_EQ(confirms.size(), 1u);
  EXPECT_EQ(confirms[0]["request"]["sha256"], digest);
  const auto calls = engine_calls();
  // The report is the last call the engine received, after the confirmation that delivered the
  // file.
  EXPECT_EQ(calls.back()["method"], agent_method("RecordExtractExport"));
  EXPECT_EQ(calls.back()["request"]["status"], "succeeded");
  EXPECT_EQ(calls.back()["request"]["file"]["outputId"], kOutput);
}

// The whole road of an extract: a chat whose answer is the extract, checked on its way to the
// front end, then saved with the digest the answer carries.
TEST_F(AgentExtract, AnExtractAnsweredByAChatIsSavedWithTheDigestItCarries) {
  sign_in();
  open_document();
  // The digest has to come from a running engine before the script can hold it. The app is
  // therefore restarted between the two, and the document is opened again under the same session
  // id.
  const std::string digest = extract_digest();
  restart_app();
  // The numbers have to agree with each other: of two pages, page 2 is taken and 1 to 1 excluded,
  // which leaves a page count of 1 with output page 1 coming from source page 2. fileSize is a
  // string because protobuf JSON writes 64-bit integers that way.
  const json extract = {{"kind", "extract"},
                        {"requestId", "agent-run-1"},
                        {"outputId", kOutput},
                        {"artifactRevisionId", "revision-1-1"},
                        {"startPage", 2},
                        {"endPage", 2},
                        {"pageCount", 1},
                        {"fileSize", "200000"},
                        {"sha256", digest},
                        {"selectedPages", {{"items", {2}}}},
                        {"excludedRanges", {{"items", {{{"startPage", 1}, {"endPage", 1}}}}}},
                        {"pageSources",
                         {{"items",
                           {{{"outputPage", 1},
                             {"sourcePage", 2},
                             {"documentId", "document-1"},
                             {"artifactRevisionId", "revision-1-1"}}}}}},
                        {"verificationStatus", "pass"},
                        {"candidateStatus", "ready"},
                        {"exportStatus", "not_exported"},
                        {"expiresInSeconds", 600},
                        {"status", "completed"},
                        {"schemaVersion", 4},
                        {"candidateSchemaVersion", 2}};
  // An extract travels under case2 of agentResult, where a plain answer uses case1.
  script(engine_script({{agent_method("StartChat"),
                         {{{"task",
                            {{"events",
                              {{{"event", {{"agentResult", {{"case2", extract}}}}}},
                               {{"event", {{"status", {{"state", "TASK_COMPLETED"}}}}}}}}}}}}}}));
  open_document();
  const auto answered = call("editor_agent_chat", {{"sessionId", kSession},
                                                   {"question", "Take page 2 out."},
                                                   {"configId", 1},
                                                   {"history", json::array()}});
  ASSERT_TRUE(answered.answer) << code_of(answered);
  const json reply = json::parse(std::get<app::JsonText>(*answered.answer).text);
  EXPECT_EQ(reply["kind"], "extract");
  // The "items" wrapper of the engine's form is gone in what the front end gets.
  EXPECT_EQ(reply["selectedPages"], json::array({2}));
  const fs::path target = out_folder() / "page-2.pdf";
  choose(target);
  // The engine made the answer's page its extract and told the answer its digest.
  const std::string written = answer_of(export_extract(reply["sha256"], reply["outputId"]));
  EXPECT_EQ(written, R"({"fileSize":)" + std::to_string(fs::file_size(target)) +
                         R"(,"exportRecorded":true})");
  EXPECT_EQ(base::sha256_hex(wendle::test::file_contents(target)), reply["sha256"]);
}

TEST_F(AgentExtract, AFileOfAnotherDigestWritesNothingAndReportsNothing) {
  // The first confirmation delivers 1000 bytes instead of the extract, so their hash can't equal
  // the digest read below.
  script(
      engine_script({{agent_method("ConfirmExtract"), {{{"calls", 1}, {"resourceBytes", 1000}}}}}));
  sign_in();
  open_document();
  const std::string digest = extract_digest();
  const fs::path folder = out_folder();
  choose(folder / "extract.pdf");
  EXPECT_EQ(code_of(export_extract(digest)), "agent_extract_digest_mismatch");
  // Not even a temporary file is left behind.
  EXPECT_TRUE(wendle::test::sorted_names_in(folder).empty());
  // In contrast to a failed write, a file that fails the digest check is not reported to the
  // engine at all.
  EXPECT_TRUE(engine_calls(agent_method("RecordExtractExport")).empty());
}

TEST_F(AgentExtract, AReportTheEngineRefusesLeavesTheFileWrittenAndUnrecorded) {
  // Refuses the report alone, with gRPC status 13 (internal); the file itself has been delivered
  // by then.
  script(engine_script({{agent_method("RecordExtractExport"),
                         {{{"calls", 1}, {"status", {{"code", 13}, {"message", "no"}}}}}}}));
  sign_in();
  open_document();
  const std::string digest = extract_digest();
  const fs::path target = out_folder() / "extract.pdf";
  choose(target);
  const std::string written = answer_of(export_extract(digest));
  // The export still counts as a success, because the user has the file; the refused report shows
  // only in exportRecorded.
  EXPECT_EQ(written, R"({"fileSize":)" + std::to_string(fs::file_size(target)) +
                         R"(,"exportRecorded":false})");
  EXPECT_EQ(base::sha256_hex(wendle::test::file_contents(target)), digest);
}

TEST_F(AgentExtract, AFailedWriteIsReportedFailedAndThenAnswered) {
  sign_in();
  open_document();
  const std::string digest = extract_digest();
  // A folder in the target's place: the temporary file is written, the rename fails.
  const fs::path target = out_folder() / "taken.pdf";
  // The folder inside keeps the target from being empty, so a plain remove could not clear it out
  // of the way either.
  fs::create_directories(target / "inside");
  choose(target);
  EXPECT_EQ(code_of(export_extract(digest)), "editor_export_replace_failed");
  // Only the folder that was there before remains, so the temporary file has been cleaned up.
  EXPECT_EQ(wendle::test::sorted_names_in(target.parent_path()),
            std::vector<std::string>{"taken.pdf"});
  const auto reports = engine_calls(agent_method("RecordExtractExport"));
  ASSERT_EQ(reports.size(), 1u);
  // The engine is told of the failure, and the caller still gets the code of the write.
  EXPECT_EQ(reports[0]["request"]["status"], "failed");
}

TEST_F(AgentExtract, TheSessionsOwnDocumentIsNeverTheTarget) {
  sign_in();
  open_document();
  {
    // Enters the document's path as the session's source by hand. The inner block lets go of what
    // lock() returned before the exports run.
    auto [sources, poisoned] = app().states().editor_sidecar.session_sources.lock();
    (*sources)[kSession] = document.string();
  }
  // Well formed but matching no file; the source path has to be refused before the digest could
  // matter.
  const std::string digest(64, 'a');
  // Also when written another way, and before the output id's second check.
  for (const fs::path& target : {document, document.parent_path() / "." / document.filename()}) {
    choose(target);
    EXPECT_EQ(code_of(export_extract(digest)), "agent_extract_source_path_forbidden") << target;
    choose(target);
    // The id "out_1" is refused by a later check when the target is a good one, so getting the
    // path's code here shows which of the two comes first.
    EXPECT_EQ(code_of(export_extract(digest, "out_1")), "agent_extract_source_path_forbidden");
  }
  // The engine was never asked for the file, so the refusal comes before any bytes are fetched.
  EXPECT_TRUE(engine_calls(agent_method("ConfirmExtract")).empty());
}

TEST_F(AgentExtract, TheChecksOfAnExportComeInTheirOrderAfterTheDialog) {
  sign_in();
  const fs::path folder = out_folder();
  struct Case {
    const char* what;
    fs::path target;
    std::string session;
    std::string output;
    std::string sha256;
    const char* answer;
  };
  const std::string digest(64, 'a');
  // Each row has one fault and is otherwise valid, so its code belongs to that fault alone. The
  // digest must be 64 lower-case hex characters, and a missing folder is refused, not created.
  const std::vector<Case> cases = {
      {"a bad output id", folder / "a.pdf", kSession, std::string(129, 'o'), digest,
       "error:agent_extract_id_invalid"},
      {"an upper-case digest", folder / "a.pdf", kSession, kOutput, std::string(64, 'A'),
       "error:agent_extract_digest_mismatch"},
      {"a short digest", folder / "a.pdf", kSession, kOutput, std::string(63, 'a'),
       "error:agent_extract_digest_mismatch"},
      {"a relative target", "a.pdf", kSession, kOutput, digest,
       "error:editor_export_path_must_be_absolute"},
      {"not a PDF", folder / "a.docx", kSession, kOutput, digest,
       "error:editor_export_path_must_be_pdf"},
      {"no such folder", folder / "none" / "a.pdf", kSession, kOutput, digest,
       "error:editor_export_directory_missing"},
      {"an output id with an underscore", folder / "a.pdf", kSession, "out_1", digest,
       "error:agent_extract_id_invalid"},
  };
  for (const Case& c : cases) {
    // Queued in every round, because each export uses up one dialog answer, even one that is then
    // refused.
    choose(c.target);
    EXPECT_EQ(answer_of(export_extract(c.sha256, c.output, c.session)), c.answer) << c.what;
  }
  // A closed dialog answers null whatever the arguments hold.
  EXPECT_EQ(answer_of(export_extract("x", "a/b", "")), "null");
  EXPECT_TRUE(engine_calls().empty());
  EXPECT_TRUE(wendle::test::sorted_names_in(folder).empty());
}

TEST_F(AgentExtract, SignedOutNoDialogOpensAndNothingIsCancelled) {
  // The maker runs but nobody signs in, so the missing login is the reason for both refusals.
  start_maker();
  EXPECT_EQ(code_of(export_extract(std::string(64, 'a'))), "auth_required");
  EXPECT_EQ(code_of(call("editor_agent_extract_cancel",
                         {{"sessionId", kSession}, {"outputId", kOutput}})),
            "auth_required");
  // The login is checked before the dialog, so a signed-out user is not asked for a file name
  // first.
  EXPECT_TRUE(port.dialog_requests().empty());
  EXPECT_TRUE(engine_calls().empty());
}

TEST_F(AgentExtract, ACancelAnswersNullAndTheEnginesRefusalPassesThrough) {
  // Status 9 is gRPC's failed precondition. The code that reaches the caller is the reasonCode in
  // the error detail, not the status or its message. The entry serves one call, so the second
  // cancel succeeds.
  script(engine_script({{agent_method("CancelExtract"),
                         {{{"calls", 1},
                           {"status",
                            {{"code", 9},
                             {"message", "gone"},
                             {"errorDetail", {{"reasonCode", "agent_extract_expired"}}}}}}}}}));
  sign_in();
  open_document();
  auto cancel = [&](const std::string& output) {
    return call("editor_agent_extract_cancel", {{"sessionId", kSession}, {"outputId", output}});
  };
  EXPECT_EQ(code_of(cancel(kOutput)), "agent_extract_expired");
  EXPECT_EQ(answer_of(cancel(kOutput)), "null");
  EXPECT_EQ(code_of(cancel("out_1")), "agent_extract_id_invalid");
  const auto cancels = engine_calls(agent_method("CancelExtract"));
  // Three cancels were made, but "out_1" was refused before sending, so the engine saw two.
  ASSERT_EQ(cancels.size(), 2u);
  // The command takes the id as outputId and sends it to the engine as itemId.
  EXPECT_EQ(cancels[0]["request"]["itemId"], kOutput);
}

}  // namespace agent_extract_test
}  // namespace wendle::commands::test
