// Opening queued documents in the real stand-in engine through the command as the front end calls
// it: the session reaches the entry and the table of source files, the first open is counted, a
// later one reopens the session, a launch document is opened ahead of its tab, opens queue behind
// each other, and a release wins over an open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/application.hpp"
#include "app/document_open/document_open_feeders.hpp"
#include "app/document_open/document_open_state.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "app/sidecar/shutdown_sidecar.hpp"
#include "base/sha256.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/commands/command_test_support.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"
#include "tests/support/grpc_deadline.hpp"
#include "tests/ui/text_pdf.hpp"

namespace wendle::app {
namespace document_open_session_test {

namespace fs = std::filesystem;
using testing::ScopedEnvironmentVariable;

constexpr std::string_view kOpenSession = "/kelvor.sidecar.v2.SessionService/OpenSession";
constexpr std::string_view kGetPage = "/kelvor.sidecar.v2.ReadingService/GetPage";
constexpr std::string_view kGetDragLayers =
    "/kelvor.sidecar.v2.OptionalContentService/GetDragLayers";
constexpr std::string_view kGetSession = "/kelvor.sidecar.v2.SessionService/GetSession";

class DocumentOpenSession : public ::testing::Test {
 protected:
  DocumentOpenSession() { port.data_dir = dir.path() / "data"; }

  void TearDown() override {
    stop_app();
    auto left = wendle::test::children_left();
    EXPECT_TRUE(left.empty()) << left.size() << " child processes left";
  }

  void stop_app() {
    shutdown_sidecar(*app);
    app.reset();
  }

  // A fresh application with an empty queue and no sidecar.
  void restart_app() {
    stop_app();
    app = std::move(*Application::create(port, {"wendle"}));
  }

  DocumentOpenState& queue() { return app->states().document_open; }

  // The stand-in's behaviour for its methods: the inside of the script's "methods" object. Only
  // before the first open, which starts the sidecar.
  void script(const std::string& methods) {
    std::ofstream(dir.path() / "script.json") << R"({"methods": {)" << methods << "}}";
    script_variable.emplace("KELVOR_STANDIN_SCRIPT", (dir.path() / "script.json").string());
  }

  // A real document of `pages` pages, queued.
  DocumentOpenRequest queue_pdf(const std::string& name, int pages = 1) {
    std::ofstream out(dir.path() / name, std::ios::binary);
    out << ui::testing::text_pdf(std::vector<std::string>(static_cast<std::size_t>(pages), "Page"));
    out.close();
    auto request = enqueue_document_open(queue(), dir.path() / name);
    EXPECT_TRUE(request) << request.error().code;
    return request ? *request : DocumentOpenRequest{};
  }

  testing::CallResult open(const std::string& id) {
    return testing::call_command(*app, "document_open_session",
                                 testing::json_payload(nlohmann::json{{"id", id}}.dump()));
  }

  std::optional<types::EditorSession> entry_session(const std::string& id) {
    auto [entries, poisoned] = queue().queue.lock();
    for (const auto& entry : *entries) {
      if (entry.request.id == id) return entry.session;
    }
    return std::nullopt;
  }

  std::map<std::string, std::string> session_sources() {
    return *app->states().editor_sidecar.session_sources.lock().guard;
  }

  // One usage event as usage_events() lists it.
  static nlohmann::json usage_event(std::string_view name, nlohmann::json properties) {
    return {{name, std::move(properties)}};
  }

  // Each usage event of the queue file as {"name": properties}.
  std::vector<nlohmann::json> usage_events() {
    std::vector<nlohmann::json> out;
    std::ifstream in(*port.data_dir / "telemetry" / "events.json");
    auto queue = nlohmann::json::parse(in, nullptr, false);
    if (queue.is_discarded()) return out;
    for (const auto& entry : queue["events"])
      out.push_back({{entry["event"], entry["properties"]}});
    return out;
  }

  std::vector<nlohmann::json> calls_of(std::string_view method) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir.path() / "calls.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto call = nlohmann::json::parse(line);
      if (call["method"].get<std::string>() == method) out.push_back(std::move(call));
    }
    return out;
  }

  // Waits up to five seconds for the predicate.
  template <class Predicate>
  static bool eventually(Predicate done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  wendle::test::TempDir dir;
  testing::FakeShellPort port;
  ScopedEnvironmentVariable binary{"KELVOR_SERVICE_BINARY", wendle::build_paths::kelvor_service()};
  ScopedEnvironmentVariable call_log{"KELVOR_STANDIN_CALL_LOG",
                                     (dir.path() / "calls.jsonl").string()};
  std::optional<ScopedEnvironmentVariable> script_variable;
  // Uploads of recorded events go nowhere.
  ScopedEnvironmentVariable api_base{"TARVO_API_BASE_URL", ""};
  std::unique_ptr<Application> app = std::move(*Application::create(port, {"wendle"}));
};

TEST_F(DocumentOpenSession, AFirstOpenAnswersTheSessionRecordsItsSourceAndCountsTheOpen) {
  const DocumentOpenRequest request = queue_pdf("three pages.pdf", 3);
  const fs::path path = fs::canonical(dir.path() / "three pages.pdf");

  auto result = open(request.id);

  ASSERT_TRUE(result.answer) << result.answer.error().code;
  auto answer = nlohmann::json::parse(testing::answer_text(result.answer));
  answer.erase("openedFile");
  EXPECT_EQ(answer, nlohmann::json::parse(R"({"sessionId":"session-1","documentId":"document-1",)"
                                          R"("artifactRevisionId":"revision-1-1","pageCount":3,)"
                                          R"("fileSize":)" +
                                          std::to_string(fs::file_size(path)) + "}"));
  ASSERT_TRUE(entry_session(request.id));
  EXPECT_EQ(entry_session(request.id)->session_id, "session-1");
  EXPECT_EQ(session_sources(), (std::map<std::string, std::string>{{"session-1", path.string()}}));
  EXPECT_EQ(
      usage_events(),
      (std::vector{usage_event("pdf_opened", {{"pageCount", 3}, {"fileSizeBucket", "lt_1mb"}})}));

  auto opens = calls_of(kOpenSession);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0]["request"]["authorizedPdfPath"], path.string());
  EXPECT_GT(opens[0]["deadlineMs"], 110'000);
  EXPECT_LE(opens[0]["deadlineMs"], wendle::test::grpc_deadline_ceiling_ms(120'000));
}

// The front end keeps unsaved edits against the content they were made on: the answer names the
// file's content as the session was opened from it, also when the session is only asked for again
// after the file changed, and as it is now once the entry is opened anew from the file.
TEST_F(DocumentOpenSession, TheAnswerNamesTheContentTheSessionWasOpenedFrom) {
  const DocumentOpenRequest request = queue_pdf("content.pdf", 2);
  const fs::path path = fs::canonical(dir.path() / "content.pdf");
  const auto bytes_of = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  const std::string opened_bytes = bytes_of();
  const auto opened_file = [&](const testing::CallResult& result) {
    EXPECT_TRUE(result.answer) << result.answer.error().code;
    if (!result.answer) return nlohmann::json();
    return nlohmann::json::parse(testing::answer_text(result.answer))["openedFile"];
  };

  const nlohmann::json first = opened_file(open(request.id));
  EXPECT_EQ(first["sha256"], base::sha256_hex(opened_bytes));
  EXPECT_EQ(first["size"], opened_bytes.size());
  const auto modified = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::file_clock::to_sys(fs::last_write_time(path)).time_since_epoch());
  EXPECT_EQ(first["modifiedAt"], modified.count());

  // Written anew at the same size: the session still holds what was opened.
  std::string changed = opened_bytes;
  changed[changed.size() / 2] ^= 1;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << changed;
  EXPECT_EQ(opened_file(open(request.id)), first);

  // Opened anew from the file (as after an engine restart), the content is the file's now.
  auto released = release_document_open(port, queue(), request.id, 0);
  ASSERT_TRUE(released) << released.error().code;
  std::string renewed_id;
  {
    auto [entries, poisoned] = queue().queue.lock();
    ASSERT_EQ(entries->size(), 1u);
    renewed_id = entries->front().request.id;
  }
  EXPECT_EQ(opened_file(open(renewed_id))["sha256"], base::sha256_hex(changed));
}

// A file written while the engine opens it may hold other bytes than the session: the answer
// names no content for it, which the front end takes as a file it cannot match edits to.
TEST_F(DocumentOpenSession, AFileWrittenWhileTheEngineOpensItHasNoContentNamed) {
  script(R"("/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1, "delayMs": 1500}])");
  const DocumentOpenRequest request = queue_pdf("written meanwhile.pdf", 2);
  std::optional<testing::CallResult> result;
  std::thread opening([&] { result.emplace(open(request.id)); });
  const bool arrived = eventually([&] { return calls_of(kOpenSession).size() == 1; });
  std::ofstream(dir.path() / "written meanwhile.pdf", std::ios::binary | std::ios::app) << "\n";
  opening.join();
  ASSERT_TRUE(arrived) << "the engine was never asked to open the file";

  ASSERT_TRUE(result && result->answer) << result->answer.error().code;
  const auto answer = nlohmann::json::parse(testing::answer_text(result->answer));
  EXPECT_EQ(answer["sessionId"], "session-1");
  EXPECT_FALSE(answer.contains("openedFile")) << answer.dump();
}

TEST_F(DocumentOpenSession, TheOpenIsCountedInTheBucketOfItsSize) {
  script(R"("/kelvor.sidecar.v2.SessionService/OpenSession": [
      {"calls": 1, "documentBytes": 1048575}, {"calls": 1, "documentBytes": 1048576},
      {"calls": 1, "documentBytes": 209715200}])");
  const struct {
    std::uint64_t bytes;
    std::string_view bucket;
  } cases[] = {{1'048'575, "lt_1mb"}, {1'048'576, "1_10mb"}, {209'715'200, "gte_200mb"}};

  for (std::size_t i = 0; i < std::size(cases); ++i) {
    auto result = open(queue_pdf("sized-" + std::to_string(i) + ".pdf").id);
    ASSERT_TRUE(result.answer) << result.answer.error().code;
    auto session = nlohmann::json::parse(testing::answer_text(result.answer));
    EXPECT_EQ(session["fileSize"], cases[i].bytes);
    EXPECT_EQ(usage_events().back()["pdf_opened"]["fileSizeBucket"], std::string(cases[i].bucket))
        << cases[i].bytes << " bytes";
  }
  EXPECT_EQ(usage_events().size(), 3u);
}

TEST_F(DocumentOpenSession, ALaterCallAsksForTheSessionAndCountsNothing) {
  const DocumentOpenRequest request = queue_pdf("again.pdf");
  auto first = open(request.id);
  ASSERT_TRUE(first.answer) << first.answer.error().code;

  auto second = open(request.id);

  ASSERT_TRUE(second.answer) << second.answer.error().code;
  EXPECT_EQ(testing::answer_text(second.answer), testing::answer_text(first.answer));
  EXPECT_EQ(calls_of(kOpenSession).size(), 1u) << "the file was opened a second time";
  auto gets = calls_of(kGetSession);
  ASSERT_FALSE(gets.empty());
  EXPECT_EQ(gets.back()["request"]["sessionId"], "session-1");
  EXPECT_LE(gets.back()["deadlineMs"], wendle::test::grpc_deadline_ceiling_ms(15'000));
  EXPECT_EQ(usage_events().size(), 1u);
}

// The launch's own documents are opened before their tabs ask: the engine starts and reads the
// file meanwhile, and the tab's open answers that session without reading the file again.
TEST_F(DocumentOpenSession, ALaunchDocumentIsOpenedAheadAndItsTabGetsThatSession) {
  std::ofstream(dir.path() / "launched.pdf", std::ios::binary)
      << ui::testing::text_pdf({"One", "Two"});

  enqueue_launch_paths(*app, {dir.path() / "launched.pdf"});
  ASSERT_TRUE(port.wait_for_events(1));
  auto inbox = list_document_open_inbox(queue());
  ASSERT_TRUE(inbox && inbox->requests.size() == 1u);
  const std::string id = inbox->requests[0].id;
  ASSERT_TRUE(eventually([&] { return entry_session(id).has_value(); }))
      << "the document was not opened before its tab asked";
  EXPECT_EQ(calls_of(kOpenSession).size(), 1u);

  auto result = open(id);

  ASSERT_TRUE(result.answer) << result.answer.error().code;
  auto session = nlohmann::json::parse(testing::answer_text(result.answer));
  EXPECT_EQ(session["sessionId"], "session-1");
  EXPECT_EQ(session["pageCount"], 2);
  EXPECT_EQ(calls_of(kOpenSession).size(), 1u) << "the file was opened a second time";
  EXPECT_EQ(
      usage_events(),
      (std::vector{usage_event("pdf_opened", {{"pageCount", 2}, {"fileSizeBucket", "lt_1mb"}})}));
}

// The first file of a new window: the launch's early start, the open ahead with its launch
// picture, the tab's open and the front end's first engine calls all ask for the engine at once,
// and one engine starts (each start asks one GetInfo).
TEST_F(DocumentOpenSession, TheFirstFileOfANewWindowStartsOneEngine) {
  const auto file = dir.path() / "launched.pdf";
  std::ofstream(file, std::ios::binary) << ui::testing::text_pdf({"One", "Two"});
  stop_app();
  app = std::move(*Application::create(port, {"wendle", file.string()}));
  port.picture_scale = 1.0;

  start_engine_for_launch(*app);
  enqueue_launch_paths(*app, {file});
  std::vector<std::thread> front_end;
  for (int i = 0; i < 8; ++i) front_end.emplace_back([&] { (void)ensure_sidecar_client(*app); });
  ASSERT_TRUE(port.wait_for_events(1));
  auto inbox = list_document_open_inbox(queue());
  ASSERT_TRUE(inbox && inbox->requests.size() == 1u);
  auto result = open(inbox->requests[0].id);
  for (auto& thread : front_end) thread.join();

  ASSERT_TRUE(result.answer) << result.answer.error().code;
  ASSERT_TRUE(port.wait_for_launch_picture());
  EXPECT_EQ(calls_of("/kelvor.sidecar.v2.LifecycleService/GetInfo").size(), 1u);
  EXPECT_EQ(calls_of(kOpenSession).size(), 1u);
}

// The width and height a PNG's header gives.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  auto at = [&](std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png[offset + i]);
    return value;
  };
  return {at(16), at(20)};
}

// A launch of one file has the engine draw its page 1 for the shell, at the scale the shell asks
// for, on the session the tab then gets.
TEST_F(DocumentOpenSession, ALaunchOfOneFileHandsTheShellItsFirstPageAtTheScaleAskedFor) {
  port.picture_scale = 1.5;
  std::ofstream(dir.path() / "launched.pdf", std::ios::binary)
      << ui::testing::text_pdf({"One", "Two"});

  enqueue_launch_paths(*app, {dir.path() / "launched.pdf"});

  ASSERT_TRUE(port.wait_for_launch_picture());
  ASSERT_EQ(port.launch_pictures().size(), 1u);
  EXPECT_FALSE(port.launch_picture_ended());
  const auto picture = port.launch_pictures()[0];
  EXPECT_EQ(picture.pixels_per_point, 1.5);
  // The rest of the page beneath one group of every object on it; this engine draws the page in
  // the rest. The page is 595 x 842 points.
  ASSERT_EQ(picture.layers.size(), 2u);
  const auto [width, height] = png_size(picture.layers[0]);
  EXPECT_NEAR(width, 595 * 1.5, 1);
  EXPECT_NEAR(height, 842 * 1.5, 1);
  EXPECT_EQ(calls_of(kOpenSession).size(), 1u);

  // Asked for as any engine draws it: a group of the targets the page model names.
  const auto models = calls_of(kGetPage);
  const auto drags = calls_of(kGetDragLayers);
  ASSERT_EQ(models.size(), 1u);
  ASSERT_EQ(drags.size(), 1u);
  const auto& groups = drags[0]["request"]["command"]["groups"]["items"];
  ASSERT_EQ(groups.size(), 1u) << groups;
  EXPECT_FALSE(groups[0]["targetIds"].empty()) << "no target of the page's text";
}

// No picture where the front end's first page may be another file's, or where the engine opens
// or draws nothing: the shell hears that none comes.
TEST_F(DocumentOpenSession, NoLaunchPictureForSeveralFilesOrWhatTheEngineCannotDraw) {
  const std::string one_line = ui::testing::text_pdf({"One"});
  // A page with nothing on it has nothing to project, nor much for the front end to draw.
  const std::string blank = test::pdf_of_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"});
  const struct {
    std::string name;
    std::string methods;  // the engine's script
    int files;
    std::string pdf;
  } cases[] = {
      {"two files", "", 2, one_line},
      {"a blank page", "", 1, blank},
      {"a password", R"("/kelvor.sidecar.v2.SessionService/OpenSession": [{"status": {"code": 9,
          "errorDetail": {"reasonCode": "editor_document_password_required"}}}])",
       1, one_line},
      {"no drawing", R"("/kelvor.sidecar.v2.OptionalContentService/GetDragLayers": [{"status":
          {"code": 13, "message": "cannot draw"}}])",
       1, one_line},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart_app();
    port.forget_launch_picture();
    port.picture_scale = 1.5;
    script(c.methods);
    std::vector<fs::path> files;
    for (int i = 0; i < c.files; ++i) {
      files.push_back(dir.path() / (c.name + std::to_string(i) + ".pdf"));
      std::ofstream(files.back(), std::ios::binary) << c.pdf;
    }

    enqueue_launch_paths(*app, files);

    ASSERT_TRUE(port.wait_for_launch_picture());
    EXPECT_TRUE(port.launch_picture_ended());
    EXPECT_TRUE(port.launch_pictures().empty());
  }
}

// An open ahead that fails keeps nothing: the tab's own open meets the engine's refusal, reports
// it and counts the failed open once.
TEST_F(DocumentOpenSession, ALaunchFileThatIsNoDocumentIsRefusedWhenItsTabOpensIt) {
  std::ofstream(dir.path() / "text.pdf", std::ios::binary) << "plain text, not a document\n";

  enqueue_launch_paths(*app, {dir.path() / "text.pdf"});
  ASSERT_TRUE(port.wait_for_events(1));
  auto inbox = list_document_open_inbox(queue());
  ASSERT_TRUE(inbox && inbox->requests.size() == 1u);
  const std::string id = inbox->requests[0].id;
  ASSERT_TRUE(eventually([&] { return calls_of(kOpenSession).size() == 1u; }));

  auto result = open(id);

  EXPECT_EQ(testing::answer_text(result.answer),
            "error:editor_document_not_pdf:field=authorized_pdf_path");
  EXPECT_FALSE(entry_session(id));
  EXPECT_EQ(calls_of(kOpenSession).size(), 2u);
  ASSERT_EQ(usage_events().size(), 1u);
  EXPECT_TRUE(usage_events()[0].contains("pdf_open_failed"));
}

TEST_F(DocumentOpenSession, TwoOpensRunOneAfterTheOtherWhileTheQueueStaysFree) {
  script(R"("/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1, "delayMs": 1500}])");
  const DocumentOpenRequest first = queue_pdf("first.pdf");
  const DocumentOpenRequest second = queue_pdf("second.pdf");

  testing::CallResult first_result, second_result;
  std::thread first_call([&] { first_result = open(first.id); });
  const bool first_arrived = eventually([&] { return calls_of(kOpenSession).size() == 1; });
  std::thread second_call([&] { second_result = open(second.id); });
  const bool second_waits = eventually([&] { return queue().open_gate.waiting() == 1; });
  // The first open holds the sidecar: the second has sent nothing, the inbox still answers.
  const auto opens_meanwhile = calls_of(kOpenSession).size();
  auto inbox = list_document_open_inbox(queue());
  first_call.join();
  second_call.join();

  EXPECT_TRUE(first_arrived);
  EXPECT_TRUE(second_waits);
  EXPECT_EQ(opens_meanwhile, 1u);
  ASSERT_TRUE(inbox);
  EXPECT_EQ(inbox->requests.size(), 2u);
  ASSERT_TRUE(first_result.answer) << first_result.answer.error().code;
  ASSERT_TRUE(second_result.answer) << second_result.answer.error().code;
  EXPECT_EQ(entry_session(first.id)->session_id, "session-1");
  EXPECT_EQ(entry_session(second.id)->session_id, "session-2");
}

TEST_F(DocumentOpenSession, AReleaseDuringTheOpenExpiresTheRequestAfterTheOpenWasCounted) {
  script(R"("/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1, "delayMs": 1000}])");
  const DocumentOpenRequest request = queue_pdf("closed early.pdf");

  testing::CallResult result;
  std::thread call([&] { result = open(request.id); });
  const bool arrived = eventually([&] { return calls_of(kOpenSession).size() == 1; });
  auto released = release_document_open(port, queue(), request.id, request.delivery);
  call.join();

  EXPECT_TRUE(arrived);
  EXPECT_TRUE(released);

  EXPECT_EQ(testing::answer_text(result.answer), "error:open_request_expired");
  EXPECT_EQ(usage_events().size(), 1u);
  EXPECT_TRUE(usage_events()[0].contains("pdf_opened"));
}

TEST_F(DocumentOpenSession, AFailedFirstOpenIsCountedByItsClassAndLeavesTheEntryUnopened) {
  script(R"("/kelvor.sidecar.v2.SessionService/OpenSession": [{"calls": 1,
      "status": {"code": 7, "errorDetail": {"reasonCode": "pdf_path_denied"}}}])");
  const DocumentOpenRequest request = queue_pdf("denied.pdf");

  auto result = open(request.id);

  EXPECT_EQ(testing::answer_text(result.answer), "error:pdf_path_denied");
  EXPECT_FALSE(entry_session(request.id));
  EXPECT_TRUE(session_sources().empty());
  EXPECT_EQ(usage_events(),
            (std::vector{usage_event("pdf_open_failed", {{"errorCode", "file_access_failed"}})}));
}

// The engine refuses a file that is no document, each with its own code, and opens no session:
// the entry stays unopened and the one engine serves on.
TEST_F(DocumentOpenSession, AFileThatIsNoDocumentIsRefusedWithTheEnginesReason) {
  const std::string cut = ui::testing::text_pdf({"Cut short"});
  const struct {
    std::string name;
    std::string bytes;
    std::string answer;
  } cases[] = {
      {"text.pdf", "plain text, not a document\n",
       "error:editor_document_not_pdf:field=authorized_pdf_path"},
      {"empty.pdf", "", "error:editor_document_not_pdf:field=authorized_pdf_path"},
      {"cut.pdf", cut.substr(0, 40), "error:editor_document_damaged:field=authorized_pdf_path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir.path() / c.name, std::ios::binary) << c.bytes;
    auto request = enqueue_document_open(queue(), dir.path() / c.name);
    ASSERT_TRUE(request) << request.error().code;
    auto result = open(request->id);
    EXPECT_EQ(testing::answer_text(result.answer), c.answer);
    EXPECT_FALSE(entry_session(request->id));
  }
  EXPECT_TRUE(session_sources().empty());
  EXPECT_EQ(wendle::test::children_left(std::chrono::milliseconds(0)).size(), 1u)
      << "the one engine, and no other";
}

TEST_F(DocumentOpenSession, APathThatIsNotTextIsRefusedBeforeTheSidecarIsAsked) {
  const DocumentOpenRequest request = queue_pdf("bad-\xff-name.pdf");

  auto result = open(request.id);

  EXPECT_EQ(testing::answer_text(result.answer), "error:open_invalid_file");
  EXPECT_TRUE(calls_of(kOpenSession).empty());
  EXPECT_EQ(usage_events(),
            (std::vector{usage_event("pdf_open_failed", {{"errorCode", "unknown"}})}));
}

// Leaves the lock marked broken, as a holder that failed while holding it would.
template <class T>
void break_lock(base::PoisonableMutex<T>& mutex) {
  try {
    auto held = mutex.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

TEST_F(DocumentOpenSession, BrokenStateAndUnknownIdsFailWithTheirCodes) {
  struct Case {
    std::string_view name;
    bool known_id;
    std::function<void(Application&)> before;
    std::string_view answer;
    std::size_t events;  // a failure before the sidecar is asked is not counted
  } cases[] = {
      {"unknown id", false, [](Application&) {}, "error:open_request_expired", 0},
      {"broken queue", true, [](Application& a) { break_lock(a.states().document_open.queue); },
       "error:open_state_unavailable", 0},
      {"broken source table", true,
       [](Application& a) { break_lock(a.states().editor_sidecar.session_sources); },
       "error:editor_source_state_poisoned", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart_app();
    const DocumentOpenRequest request = queue_pdf("state.pdf");
    c.before(*app);

    auto result = open(c.known_id ? request.id : "no-such-id");

    EXPECT_EQ(testing::answer_text(result.answer), c.answer);
    EXPECT_EQ(usage_events().size(), c.events);
  }
}

}  // namespace document_open_session_test
}  // namespace wendle::app
