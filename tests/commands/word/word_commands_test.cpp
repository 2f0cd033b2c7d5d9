// The Word conversion commands through the dispatcher against the real stand-in engine and maker:
// a conversion started, followed, cancelled and its file saved where the save dialog points, a
// style reference imported from the open dialog; the checks made before anything is sent or
// shown, and what each failure leaves on disk.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/states/editor_sidecar_state.hpp"
#include "base/base64.hpp"
#include "base/sha256.hpp"
#include "tests/commands/command_fixture.hpp"
#include "tests/support/run_tool.hpp"

namespace wendle::commands::test {
namespace word_commands_test {

using nlohmann::json;
namespace fs = std::filesystem;
using Status = app::FileDialogResult::Status;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kSession = "session-1";
constexpr const char* kWordFile = "word-file-1";
constexpr const char* kStart = "/kelvor.sidecar.v2.ConversionService/StartConversion";
constexpr const char* kGetConversion = "/kelvor.sidecar.v2.ConversionService/GetConversion";
constexpr const char* kCancel = "/kelvor.sidecar.v2.ConversionService/CancelConversion";
constexpr const char* kConfirmFile = "/kelvor.sidecar.v2.ConversionService/ConfirmFile";
constexpr const char* kRecordExport = "/kelvor.sidecar.v2.ConversionService/RecordExport";
constexpr const char* kImportStyle = "/kelvor.sidecar.v2.ConversionService/ImportStyle";
constexpr const char* kWatchTask = "/kelvor.sidecar.v2.TaskService/WatchTask";

std::string word_code(const app::testing::CallResult& result) {
  return result.answer ? std::string() : result.answer.error().code;
}

json word_json(const app::testing::CallResult& result) {
  EXPECT_TRUE(result.answer) << word_code(result);
  if (!result.answer) return {};
  return json::parse(std::get<app::JsonText>(*result.answer).text);
}

std::string word_answer(const app::testing::CallResult& result) {
  return app::testing::answer_text(result.answer);
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The members of `methods` without their braces, as CommandFixture::script takes them.
std::string word_script(const json& methods) {
  const std::string text = methods.dump();
  return text.substr(1, text.size() - 2);
}

json word_request(const std::string& revision) {
  return {{"requestId", "start-1"},
          {"expectedRevision", revision},
          {"pages", {1}},
          {"format", "word"},
          {"options", {{"mode", "preserve"}, {"allowRaster", false}, {"requireVisual", false}}}};
}

// A conversion record as protobuf JSON, for a scripted status reply: `files` are (id, digest).
json conversion_record(const std::string& stage,
                       const std::vector<std::pair<std::string, std::string>>& files) {
  json items = json::array();
  for (const auto& [id, sha256] : files) {
    items.push_back({{"fileId", id},
                     {"suggestedName", "会议纪要.docx"},
                     {"mimeType", "application/octet-stream"},
                     {"size", "4000"},
                     {"sha256", sha256},
                     {"sourcePages", {{"items", {1}}}},
                     {"exportStatus", "not_exported"}});
  }
  return {{"schemaVersion", 1},
          {"taskId", "conversion-9"},
          {"outputSetId", "set-9"},
          {"format", "word"},
          {"mode", "preserve"},
          {"artifactRevisionId", "revision-1-1"},
          {"sourceSha256", "ab12"},
          {"selectedPages", {{"items", {1}}}},
          {"stage", stage},
          {"generation", stage == "ready" ? "generated" : "pending"},
          {"exportStatus", "not_exported"},
          {"files", {{"items", items}}},
          {"expiresInSeconds", 600},
          {"reasonCode", {{"case1", json::object()}}}};
}

class WordCommands : public CommandFixture {
 protected:
  // A document open as session-1; its revision.
  std::string open_document() {
    const json opened = open_session(write_pdf("doc.pdf", 2));
    EXPECT_EQ(opened["sessionId"], kSession);
    revision_ = opened.value("artifactRevisionId", "");
    return revision_;
  }

  // A new empty folder for exports.
  fs::path out_folder() {
    const fs::path folder = dir.path() / "out";
    fs::create_directories(folder);
    return folder;
  }

  void answer_dialog(Status status, const fs::path& path = {}) {
    port.dialog_answers.push_back(
        app::FileDialogResult{status, path.empty() ? std::vector<fs::path>{} : std::vector{path}});
  }

  app::testing::CallResult status(const std::string& task_id) {
    return call("editor_word_status", {{"sessionId", kSession}, {"taskId", task_id}});
  }

  app::testing::CallResult export_file(const std::string& file_id, const std::string& sha256,
                                       const std::string& session = kSession) {
    return call(
        "editor_word_export",
        {{"sessionId", session}, {"taskId", task_id_}, {"fileId", file_id}, {"sha256", sha256}});
  }

  // The engine's own conversion of the document's first page (the document open as session-1),
  // once it is ready: its record as editor_word_status answers it. Exports then name it.
  json ready_conversion() {
    const json started = word_json(
        call("editor_word_start", {{"sessionId", kSession}, {"request", word_request(revision_)}}));
    task_id_ = started.value("taskId", "");
    json task;
    for (int i = 0; i < 500; ++i) {
      task = word_json(status(task_id_));
      if (task.value("stage", "") == "ready") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return task;
  }

  // A real Word file of exactly `size` bytes (python-docx's blank document with a stored part
  // that fills it up).
  fs::path word_file(const std::string& name, std::size_t size) {
    const fs::path path = dir.path() / name;
    const bool made = wendle::test::run_tool(
        "/usr/bin/python3",
        {"-c",
         "import io, sys, zipfile, docx\n"
         "base = io.BytesIO(); docx.Document().save(base)\n"
         "def build(n):\n"
         "    out = io.BytesIO()\n"
         "    with zipfile.ZipFile(base) as src, zipfile.ZipFile(out, 'w') as dst:\n"
         "        for item in src.infolist(): dst.writestr(item, src.read(item.filename))\n"
         "        dst.writestr(zipfile.ZipInfo('word/fill.bin'), b'w' * n)\n"
         "    return out.getvalue()\n"
         "data = build(int(sys.argv[2]) - len(build(0)))\n"
         "assert len(data) == int(sys.argv[2])\n"
         "open(sys.argv[1], 'wb').write(data)\n",
         path.string(), std::to_string(size)},
        dir.path() / "word file.log");
    EXPECT_TRUE(made) << file_text(dir.path() / "word file.log");
    return path;
  }

  std::string task_id_ = "conversion-9";
  std::string revision_;

  app::testing::CallResult import_style(const std::string& session = kSession) {
    return call("editor_word_style", {{"sessionId", session}});
  }

  // A file of `size` bytes (of `fill`) in the test folder.
  fs::path style_file(const std::string& name, std::size_t size, char fill = 'w') {
    const fs::path path = dir.path() / name;
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
    return path;
  }

  std::size_t dialogs_shown() { return port.dialog_requests().size(); }

  app::EditorSidecarState& sidecar() { return app().states().get<app::EditorSidecarState>(); }

  pid_t engine_pid() {
    auto slot = sidecar().process_slot.lock();
    return slot.guard->has_value() ? (*slot.guard)->process.child().pid() : 0;
  }

  // A start of a conversion whose task runs on without ever carrying its record, answered on
  // another thread; it returns once the start is waiting on the task's events.
  std::future<app::testing::CallResult> start_unanswered_conversion() {
    script(word_script(
        {{kStart,
          {{{"task", {{"events", {{{"event", {{"progress", {{"stage", "parsing"}}}}}}}}}}}}}}));
    const std::string revision = open_document();
    auto started = std::async(std::launch::async, [this, revision] {
      return call("editor_word_start",
                  {{"sessionId", kSession}, {"request", word_request(revision)}});
    });
    const auto deadline = Clock::now() + 10s;
    while (engine_calls(kWatchTask).empty() && Clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(engine_calls(kWatchTask).empty()) << "the start never watched its task";
    EXPECT_EQ(started.wait_for(100ms), std::future_status::timeout) << "the start did not wait";
    return started;
  }
};

// The whole road: a start, its status, and the export of its one file into the chosen path with
// the export recorded once the file is on disk.
TEST_F(WordCommands, AConvertedFileIsSavedByteForByteAndItsExportRecordedAfterTheWrite) {
  sign_in();
  const std::string revision = open_document();

  const json started = word_json(
      call("editor_word_start", {{"sessionId", kSession}, {"request", word_request(revision)}}));
  EXPECT_EQ(started["taskId"], "conversion-start-1");
  EXPECT_TRUE(started.contains("reasonCode") && started["reasonCode"].is_null()) << started;
  EXPECT_TRUE(started.contains("quality") && started["quality"].is_null()) << started;
  const auto starts = engine_calls(kStart);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_FALSE(starts[0]["request"]["command"].contains("styleId")) << starts[0]["request"];

  // The start answers at once; the engine's task makes the file page by page.
  EXPECT_EQ(started["stage"], "queued");
  json task = json::object();
  for (int i = 0; i < 500 && task.value("stage", "") != "ready"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    task = word_json(status(started["taskId"]));
  }
  EXPECT_EQ(task["stage"], "ready");
  ASSERT_EQ(task["files"].size(), 1u);
  const json file = task["files"][0];
  EXPECT_EQ(file["fileId"], kWordFile);
  EXPECT_EQ(file["suggestedName"], "doc.docx");

  const fs::path folder = out_folder();
  const fs::path target = folder / "纪要.DOCX";
  std::ofstream(target) << "an earlier export";
  answer_dialog(Status::chosen, target);
  const json result = word_json(call("editor_word_export", {{"sessionId", kSession},
                                                            {"taskId", started["taskId"]},
                                                            {"fileId", file["fileId"]},
                                                            {"sha256", file["sha256"]}}));
  EXPECT_EQ(result, (json{{"fileSize", fs::file_size(target)}, {"exportRecorded", true}}));
  EXPECT_EQ(base::sha256_hex(file_text(target)), file["sha256"]);
  EXPECT_EQ(names_in(folder), std::set<std::string>{"纪要.DOCX"});

  const auto dialogs = port.dialog_requests();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].mode, app::FileDialogRequest::Mode::save);
  EXPECT_EQ(dialogs[0].filter_name, "Word 文档");
  EXPECT_EQ(dialogs[0].extensions, std::vector<std::string>{"docx"});
  EXPECT_EQ(dialogs[0].preset_file_name, file["suggestedName"]);

  // The record is the last call, and its line was written no earlier than the file.
  const auto calls = engine_calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back()["method"], kRecordExport);
  EXPECT_EQ(calls.back()["request"]["status"], "succeeded");
  EXPECT_EQ(engine_calls(kConfirmFile).size(), 1u);
  EXPECT_LE(fs::last_write_time(target), fs::last_write_time(dir.path() / "calls.jsonl"));
}

// A start waits for the conversion's record, which an engine may never send; it never outlasts
// its engine: a killed engine, one replaced while its stream stays open and silent, and the end
// of the program, which moves the instance on too, end it with "sidecar_instance_changed" at
// once.
TEST_F(WordCommands, AStartWhoseRecordNeverComesEndsWithItsEngine) {
  enum class End { killed, replaced, program_ended };
  struct Case {
    const char* what;
    End end;
  };
  const Case cases[] = {
      {"killed", End::killed},
      {"replaced", End::replaced},
      {"program ended", End::program_ended},
  };
  for (const Case& c : cases) {
    auto started = start_unanswered_conversion();
    const pid_t pid = engine_pid();
    ASSERT_NE(pid, 0);
    const auto ended_at = Clock::now();
    switch (c.end) {
      case End::killed:
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        break;
      case End::replaced:
        // Frozen, its stream stays open; the instance moves on as it does when the manager
        // takes a sidecar out.
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        sidecar().instance_counter->fetch_add(1);
        break;
      case End::program_ended:
        app::shutdown_sidecar(app());
        break;
    }
    ASSERT_EQ(started.wait_for(5s), std::future_status::ready) << c.what;
    const auto waited = Clock::now() - ended_at;
    EXPECT_EQ(word_answer(started.get()), "error:sidecar_instance_changed") << c.what;
    EXPECT_LT(waited, 2s) << c.what;
    if (c.end == End::replaced) ::kill(pid, SIGCONT);
    restart_app();
  }
}

TEST_F(WordCommands, CancelAnswersTheCancelledTaskAndIdsAreCheckedBeforeTheEngineStarts) {
  open_document();
  ready_conversion();
  const json cancelled =
      word_json(call("editor_word_cancel", {{"sessionId", kSession}, {"taskId", task_id_}}));
  EXPECT_EQ(cancelled["stage"], "cancelled");
  EXPECT_EQ(cancelled["files"], json::array());
  EXPECT_EQ(engine_calls(kCancel).size(), 1u);

  // A task id of 128 characters passes, and an empty one is checked as "new" and sent as it is:
  // the engine, which never started them, answers.
  const std::size_t asked = engine_calls(kGetConversion).size();
  EXPECT_EQ(word_code(status(std::string(128, 't'))),
            "editor_resource_not_found:field=conversion_id");
  EXPECT_EQ(word_code(status("")), "editor_resource_not_found:field=conversion_id");
  const auto statuses = engine_calls(kGetConversion);
  ASSERT_EQ(statuses.size(), asked + 2);
  EXPECT_EQ(statuses[asked]["request"]["conversionId"], std::string(128, 't'));

  const std::pair<std::string, json> refused[] = {
      {"editor_word_status", {{"sessionId", kSession}, {"taskId", std::string(129, 't')}}},
      {"editor_word_status", {{"sessionId", "session.1"}, {"taskId", "t"}}},
      {"editor_word_cancel", {{"sessionId", std::string(129, 's')}, {"taskId", "t"}}},
      {"editor_word_cancel", {{"sessionId", kSession}, {"taskId", "a/b"}}},
      {"editor_word_start", {{"sessionId", "s/1"}, {"request", word_request("r")}}},
  };
  for (const auto& [command, payload] : refused)
    EXPECT_EQ(word_code(call(command, payload)), "agent_extract_id_invalid") << payload;
  EXPECT_EQ(engine_calls(kGetConversion).size(), asked + 2);
  EXPECT_EQ(engine_calls(kCancel).size(), 1u);
  EXPECT_EQ(engine_calls(kStart).size(), 1u);
}

// Each refusal gives its exact code and leaves the target folder as it was.
TEST_F(WordCommands, ARefusedExportWritesNothingAndSendsNothingAfterItsCheck) {
  const std::string sha = std::string(64, 'a');
  const std::string upper_sha = std::string(64, 'A');
  script(word_script({{kGetConversion,
                       {{{"reply", conversion_record("ready", {{"file-1", sha},
                                                               {std::string(129, 'f'), sha},
                                                               {"file/2", sha}})}}}}}));
  sign_in();
  open_document();
  const fs::path folder = out_folder();

  struct Case {
    const char* what;
    std::string file_id;
    std::string sha256;
    std::optional<Status> dialog;  // none: no dialog may be shown
    fs::path target;
    std::string answer;
  };
  const Case cases[] = {
      {"not listed", "file-9", sha, std::nullopt, {}, "error:conversion_not_ready"},
      {"listed under another digest",
       "file-1",
       upper_sha,
       std::nullopt,
       {},
       "error:conversion_not_ready"},
      {"dialog cancelled", "file-1", sha, Status::cancelled, {}, "null"},
      {"dialog without an answer",
       "file-1",
       sha,
       Status::failed,
       {},
       "error:conversion_export_invalid"},
      {"file id of 129 characters", std::string(129, 'f'), sha, Status::chosen, folder / "a.docx",
       "error:agent_extract_id_invalid"},
      {"file id with a slash", "file/2", sha, Status::chosen, folder / "a.docx",
       "error:agent_extract_id_invalid"},
      {"no extension", "file-1", sha, Status::chosen, folder / "a",
       "error:conversion_export_invalid"},
      {"another extension", "file-1", sha, Status::chosen, folder / "a.doc",
       "error:conversion_export_invalid"},
      {"a relative path", "file-1", sha, Status::chosen, "a.docx",
       "error:conversion_export_invalid"},
  };
  for (const Case& c : cases) {
    const std::size_t shown = dialogs_shown();
    if (c.dialog) answer_dialog(*c.dialog, c.target);
    EXPECT_EQ(word_answer(export_file(c.file_id, c.sha256)), c.answer) << c.what;
    EXPECT_EQ(dialogs_shown(), shown + (c.dialog ? 1 : 0)) << c.what;
    port.dialog_answers.clear();
  }
  EXPECT_EQ(engine_calls(kGetConversion).size(), std::size(cases));
  EXPECT_TRUE(engine_calls(kConfirmFile).empty());
  EXPECT_TRUE(engine_calls(kRecordExport).empty());
  EXPECT_TRUE(names_in(folder).empty());
}

// The engine's suggestion is meant to be a plain file name: the task lists only its last part, or
// the document's own name in place of one that is no name; the save dialog proposes the
// document's own name, as its tab shows it, whatever the engine suggests.
TEST_F(WordCommands, TheSaveDialogProposesTheDocumentsOwnName) {
  const std::string sha = std::string(64, 'a');
  json record = conversion_record("ready", {{"file-1", sha}, {"file-2", sha}});
  record["files"]["items"][0]["suggestedName"] = "../../.config/autostart/x.docx";
  record["files"]["items"][1]["suggestedName"] = "\x1b]0;x\x07.docx";
  script(word_script({{kGetConversion, {{{"reply", record}}}}}));
  sign_in();
  open_document();
  (*sidecar().session_sources.lock().guard)[kSession] = (dir.path() / "季度报告.pdf").string();

  const json task = word_json(status("conversion-9"));
  ASSERT_EQ(task["files"].size(), 2u);
  EXPECT_EQ(task["files"][0]["suggestedName"], "x.docx");
  EXPECT_EQ(task["files"][1]["suggestedName"], "季度报告.docx");
  for (const char* file_id : {"file-1", "file-2"}) {
    answer_dialog(Status::cancelled);
    EXPECT_EQ(word_answer(export_file(file_id, sha)), "null");
  }
  const auto dialogs = port.dialog_requests();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].preset_file_name, "季度报告.docx");
  EXPECT_EQ(dialogs[1].preset_file_name, "季度报告.docx");
  // The dialog opens in the document's own folder.
  EXPECT_EQ(dialogs[0].start_folder, dir.path().string());
}

TEST_F(WordCommands, AnExportChecksTheAccountTheSessionIdAndTheStageFirst) {
  start_maker();  // nobody signed in
  EXPECT_EQ(word_answer(export_file(kWordFile, std::string(64, 'a'))), "error:auth_required");
  sign_in();
  EXPECT_EQ(word_answer(export_file(kWordFile, std::string(64, 'a'), "session.1")),
            "error:agent_extract_id_invalid");
  EXPECT_TRUE(engine_calls().empty()) << "the engine is not even started";
  EXPECT_EQ(dialogs_shown(), 0u);
}

TEST_F(WordCommands, AConversionStillWritingHasNoFileToExport) {
  script(word_script({{kGetConversion, {{{"reply", conversion_record("writing", {})}}}}}));
  sign_in();
  open_document();
  EXPECT_EQ(word_answer(export_file(kWordFile, std::string(64, 'a'))),
            "error:conversion_not_ready");
  EXPECT_EQ(dialogs_shown(), 0u);
}

// Bytes that are not the listed file's are never written, and nothing is recorded.
TEST_F(WordCommands, ADigestMismatchLeavesNoFileAndNoTemporaryFile) {
  script(word_script({{kConfirmFile, {{{"resourceBytes", 1000}}}}}));
  sign_in();
  open_document();
  const json task = ready_conversion();
  const fs::path folder = out_folder();
  answer_dialog(Status::chosen, folder / "a.docx");
  EXPECT_EQ(word_answer(export_file(kWordFile, task["files"][0]["sha256"])),
            "error:conversion_digest_mismatch");
  EXPECT_TRUE(names_in(folder).empty());
  EXPECT_EQ(engine_calls(kConfirmFile).size(), 1u);
  EXPECT_TRUE(engine_calls(kRecordExport).empty());
}

// A digest is the same digest in either letter case.
TEST_F(WordCommands, ADigestListedInCapitalsMatchesTheDownloadedBytes) {
  sign_in();
  open_document();
  const std::string sha = ready_conversion()["files"][0]["sha256"];
  std::string upper = sha;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_NE(upper, sha);

  // The same page converted again packs to the same bytes; the status lists their digest in
  // capitals.
  restart_app();
  script(word_script(
      {{kGetConversion,
        {{{"calls", 1}}, {{"reply", conversion_record("ready", {{kWordFile, upper}})}}}}}));
  open_document();
  std::string again = ready_conversion()["files"][0]["sha256"];
  for (char& c : again) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  ASSERT_EQ(again, sha);
  // The scripted status answered before the engine's own conversion ended; the file is there once
  // the engine's own status says so (a busy machine converts the page more slowly).
  json own = json::object();
  for (int i = 0; i < 3000 && own.value("stage", "") != "ready"; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    own = word_json(status(task_id_));
  }
  ASSERT_EQ(own.value("stage", ""), "ready");
  const fs::path target = out_folder() / "a.docx";
  answer_dialog(Status::chosen, target);
  const json exported = word_json(export_file(kWordFile, upper));
  EXPECT_EQ(exported, (json{{"fileSize", fs::file_size(target)}, {"exportRecorded", true}}));
  EXPECT_EQ(base::sha256_hex(file_text(target)), sha);
}

// The record follows every write attempt: "failed" after a failed write, whose code is the
// answer; a record the engine refuses is no error once the file is saved.
TEST_F(WordCommands, TheExportRecordTellsTheWriteAndNeverFailsTheExport) {
  script(word_script(
      {{kRecordExport,
        {{{"calls", 1},
          {"status", {{"code", 9}, {"errorDetail", {{"reasonCode", "editor_busy"}}}}}}}}}));
  sign_in();
  open_document();
  const json file = ready_conversion()["files"][0];
  const std::string sha = file["sha256"];

  const fs::path target = out_folder() / "a.docx";
  answer_dialog(Status::chosen, target);
  const json exported = word_json(export_file(kWordFile, sha));
  EXPECT_EQ(exported, (json{{"fileSize", fs::file_size(target)}, {"exportRecorded", false}}));
  EXPECT_EQ(fs::file_size(target), file["size"].get<std::uint64_t>());

  // The folder is gone by the time the file is written.
  answer_dialog(Status::chosen, dir.path() / "gone" / "a.docx");
  EXPECT_EQ(word_answer(export_file(kWordFile, sha)), "error:editor_export_temp_create_failed");
  const auto records = engine_calls(kRecordExport);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["request"]["status"], "succeeded");
  EXPECT_EQ(records[1]["request"]["status"], "failed");
  EXPECT_EQ(records[1]["request"]["file"]["fileId"], kWordFile);
}

TEST_F(WordCommands, AStyleReferenceIsSentWholeAsBase64AndItsReceiptReturned) {
  open_document();
  const fs::path style = word_file("样式.DOCX", 700'000);
  answer_dialog(Status::chosen, style);
  const json receipt = word_json(import_style());
  EXPECT_EQ(receipt["status"], "ready");
  EXPECT_EQ(receipt["styleId"], "style-" + base::sha256_hex(file_text(style)).substr(0, 16));
  EXPECT_EQ(receipt.size(), 2u);
  const auto imports = engine_calls(kImportStyle);
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0]["request"]["content"], base::base64_encode(file_text(style)));

  const auto dialogs = port.dialog_requests();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].mode, app::FileDialogRequest::Mode::open_one);
  EXPECT_EQ(dialogs[0].filter_name, "Word 样式参考");
  EXPECT_EQ(dialogs[0].extensions, std::vector<std::string>{"docx"});

  // An empty file passes the program's checks; what it is worth is the engine's call: no Word
  // file.
  answer_dialog(Status::chosen, style_file("empty.docx", 0));
  EXPECT_TRUE(word_code(import_style()).starts_with("conversion_style_invalid:"));
  EXPECT_EQ(engine_calls(kImportStyle).size(), 2u);
}

TEST_F(WordCommands, AStyleReferenceIsRefusedBeforeAnythingIsSent) {
  open_document();
  const fs::path removed = style_file("removed.docx", 10);
  fs::remove(removed);
  fs::create_directories(dir.path() / "folder.docx");
  struct Case {
    Status dialog;
    fs::path path;
    std::string session;
    std::string answer;
  };
  const Case cases[] = {
      {Status::cancelled, {}, kSession, "null"},
      {Status::cancelled, {}, "session.1", "null"},  // nothing is checked without a choice
      {Status::failed, {}, kSession, "error:conversion_style_invalid"},
      {Status::chosen, style_file("a.docx", 10), "session.1", "error:agent_extract_id_invalid"},
      {Status::chosen, style_file("big.docx", 700'001), kSession,
       "error:conversion_style_too_large"},
      {Status::chosen, style_file("a.doc", 10), kSession, "error:conversion_style_too_large"},
      {Status::chosen, style_file("a.docx.bak", 10), kSession, "error:conversion_style_too_large"},
      {Status::chosen, style_file("docx", 10), kSession, "error:conversion_style_too_large"},
      {Status::chosen, removed, kSession, "error:conversion_style_invalid"},
      {Status::chosen, dir.path() / "folder.docx", kSession, "error:conversion_style_invalid"},
  };
  for (const Case& c : cases) {
    answer_dialog(c.dialog, c.path);
    EXPECT_EQ(word_answer(import_style(c.session)), c.answer) << c.path << " " << c.session;
  }
  EXPECT_EQ(dialogs_shown(), std::size(cases));
  EXPECT_TRUE(engine_calls(kImportStyle).empty());

  // Text that is not strict Base64 never reaches the engine either: the route refuses it.
  auto client = app::ensure_sidecar_client(app());
  ASSERT_TRUE(client);
  for (const char* data : {"abc", "ab=c", "YWJ=", "YW Jj"}) {
    const json body{{"data", data}};
    auto answer = editor::router::route_sidecar_request(
        {.client = *client,
         .method = "POST",
         .path = "/v1/editor/sessions/session-1/conversion-styles",
         .body = &body,
         .deadline = std::chrono::seconds(15)});
    EXPECT_EQ(answer ? "" : answer.error().code, "conversion_style_invalid") << data;
  }
  EXPECT_TRUE(engine_calls(kImportStyle).empty());
}

TEST_F(WordCommands, AStyleImportWithAMalformedSessionIdDoesNotStartTheEngine) {
  answer_dialog(Status::chosen, style_file("a.docx", 10));
  EXPECT_EQ(word_answer(import_style("s/1")), "error:agent_extract_id_invalid");
  EXPECT_TRUE(engine_calls().empty());
}

}  // namespace word_commands_test
}  // namespace wendle::commands::test
