// The real window under the test display: the page calls commands over the bridge, events reach
// it from worker threads, assets load from the app scheme, navigation stays on the app's pages,
// and closing the window runs the exit hooks.
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <thread>

#include "app/dispatch/command_entry.hpp"
#include "shell_harness.hpp"

namespace wendle::ui::testing {
namespace {

using base::JsonValue;

// Both dispatcher entries below share this body. It never returns a result, so the page can only
// get an answer if the code around the body turns the exception into one.
app::JsonResult failing_body(app::Application&) {
  throw std::runtime_error("a command body that fails");
}

// Commands whose answers go astray, each in its own way: run through the application's dispatcher
// (on the main thread and on the worker pool), a handler that throws on the main thread, and a
// responder dropped on another thread.
constexpr app::CommandEntry kThrowsOnMain =
    app::command<"throws_on_main", app::Runs::main_thread, app::Answers::json, &failing_body,
                 app::States<>>();
constexpr app::CommandEntry kThrowsOnPool =
    app::command<"throws_on_pool", app::Runs::task, app::Answers::json, &failing_body,
                 app::States<>>();
// The page's "unanswered" report is keyed by these names, and page_commands has a branch for each
// of them. A name added here needs both, or its check in FailuresRejectWithTheErrorText cannot
// pass.
const std::vector<std::string> kUnansweredCalls = {"throws_on_main", "throws_on_pool", "throws",
                                                   "dropped"};

// The page's own commands for these tests; each answers from a thread of its own, as task
// commands do.
bool page_commands(ShellHarness& harness, app::Invocation& call) {
  // The payload is copied out before the thread starts, so the worker holds its own value and no
  // reference to the call. std::get throws if the body is not JSON.
  if (call.command == "echo") {
    auto payload = std::get<JsonValue>(call.payload.body);
    // The responder is moved out of the call into a shared_ptr, which keeps the lambda copyable
    // and lets the responder live on after this function has returned.
    harness.spawn(
        [payload, responder = std::make_shared<app::Responder>(std::move(call.responder))] {
          responder->answer(app::CommandSuccess(app::JsonText{payload.dump()}));
        });
    return true;
  }
  if (call.command == "bytes") {
    harness.spawn([responder = std::make_shared<app::Responder>(std::move(call.responder))] {
      // 300 bytes is more than one full cycle of a byte, so iota wraps: index 255 holds 255, index
      // 256 holds 0 and the last, index 299, holds 43. Bytes of 128 and above would show any
      // treatment as text on the way.
      app::CommandBytes bytes(300);
      std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
      responder->answer(app::CommandSuccess(std::move(bytes)));
    });
    return true;
  }
  if (call.command == "byte_sum") {
    // get_if gives null when the payload came as JSON, and the answer is then -1, which no sum of
    // bytes can be. The sum is an int, so it does not wrap at 256.
    const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&call.payload.body);
    const int sum = bytes ? std::accumulate(bytes->begin(), bytes->end(), 0) : -1;
    call.responder.answer(app::CommandSuccess(app::JsonText{std::to_string(sum)}));
    return true;
  }
  if (call.command == "throws_on_main" || call.command == "throws_on_pool") {
    app::dispatch_command_entry(
        *harness.app, call.command == "throws_on_main" ? kThrowsOnMain : kThrowsOnPool, call);
    return true;
  }
  // Thrown before anything takes the responder, so the call still holds it when the exception
  // leaves this function.
  if (call.command == "throws")
    throw std::runtime_error("a page command that fails on the main thread");
  if (call.command == "dropped") {
    // The empty body never answers. The responder is destroyed unanswered with the last copy of
    // the lambda's shared_ptr.
    harness.spawn([responder = std::make_shared<app::Responder>(std::move(call.responder))] {});
    return true;
  }
  if (call.command == "emit_from_worker") {
    // The shell is captured as a plain pointer, so the harness has to outlive this thread. Both
    // events are emitted before the command is answered.
    harness.spawn([shell = &harness.shell,
                   responder = std::make_shared<app::Responder>(std::move(call.responder))] {
      // Each text is hard to carry in its own way: the first tries to close a string literal and
      // run code, the second to close a script element, the third holds the separators U+2028 and
      // U+2029, and "broken" ends in a byte that is not valid UTF-8.
      JsonValue payload = {
          {"text", "\"); window.injected = 1; (\""},
          {"html", "</script><script>window.injected = 2</script>"},
          {"separators", "a\u2028b\u2029c"},
          {"zh", "中文"},
          {"broken", std::string("ok\xff")},
          {"n", 42},
      };
      (void)shell->emit("worker-event", payload);
      (void)shell->emit("x\"); window.injected = 3; (\"", "tricky");
      responder->answer(app::CommandSuccess(app::json_null()));
    });
    return true;
  }
  // False means that the name is not one of these commands. The "nope" report shows what the page
  // then gets: a rejection saying that the command was not found.
  return false;
}

// The suite waits until the page has filed every one of these. A test that reads a further report
// needs its name here, or it may look before the report is there; a name the page never files
// fails the whole suite.
const std::vector<std::string> kBridgeReports = {
    "inbox",      "echo",          "bytes",      "nope",         "nul-name",
    "unanswered", "bytes-payload", "bytes-echo", "worker-event", "tricky-event",
    "assets",     "eval",          "worker"};

// One window and one page load serve all tests of this suite. The page files its reports once, and
// each test only reads them, so the tests do not depend on their order.
class BridgeChecks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto harness = std::make_unique<ShellHarness>("index.html", &page_commands);
    if (!harness->build()) {
      no_display = true;
      return;
    }
    // The predicate holds the bare pointer because the harness is moved into shared_harness only
    // afterwards. The move changes the owner, not the object's address.
    page_reported = harness->run_until([h = harness.get()] {
      return std::ranges::all_of(kBridgeReports,
                                 [&](const std::string& name) { return h->has_report(name); });
    });
    shared_harness = std::move(harness);
  }
  // Releases the window when the suite ends instead of leaving it to the destruction of statics at
  // program exit.
  static void TearDownTestSuite() { shared_harness.reset(); }

  void SetUp() override {
    // The skip has to come before the assertion: without a display page_reported is false as well,
    // and the tests would fail instead of being skipped.
    if (no_display) GTEST_SKIP() << "no display: the window tests need one (./dev test runs Xvfb)";
    ASSERT_TRUE(page_reported) << "the page did not report everything in time";
  }

  static JsonValue report(std::string_view name) { return shared_harness->report(name); }

  static inline std::unique_ptr<ShellHarness> shared_harness;
  static inline bool no_display = false;
  static inline bool page_reported = false;
};

TEST_F(BridgeChecks, CommandsAnswerJsonFromTheMainThreadAndFromWorkers) {
  EXPECT_EQ(report("inbox"),
            JsonValue::parse(R"({"ok":true,"value":{"requests":[],"notice":null}})"));
  EXPECT_EQ(
      report("echo"),
      JsonValue::parse(
          R"({"ok":true,"value":{"text":"中文 \"quoted\" \\ back","n":7,"nested":[1,{"a":null}]}})"));
}

TEST_F(BridgeChecks, ByteAnswersArriveAsArrayBuffers) {
  const JsonValue bytes = report("bytes");
  // A report without "ok" counts as false and stops the test here, before its other keys are read.
  ASSERT_EQ(bytes.value("ok", false), true) << bytes.dump();
  EXPECT_EQ(bytes["isArrayBuffer"], true);
  std::vector<int> expected(300);
  for (int i = 0; i < 300; ++i) expected[i] = i % 256;
  EXPECT_EQ(bytes["values"].get<std::vector<int>>(), expected);
}

TEST_F(BridgeChecks, FailuresRejectWithTheErrorText) {
  EXPECT_EQ(report("nope"),
            JsonValue::parse(R"({"ok":false,"error":"Command nope not found","type":"string"})"));
  EXPECT_EQ(
      report("nul-name"),
      JsonValue::parse(R"({"ok":false,"error":"Command no\u0000pe not found","type":"string"})"))
      << "the error text goes whole, past a NUL byte";
  const JsonValue unanswered = report("unanswered");
  for (const std::string& name : kUnansweredCalls) {
    EXPECT_EQ(unanswered[name],
              JsonValue::parse(R"({"ok":false,"error":"command_failed","type":"string"})"))
        << name << ": a call whose answer goes astray is answered all the same";
  }
  const JsonValue refused = report("bytes-payload");
  EXPECT_EQ(refused["ok"], false);
  EXPECT_NE(
      refused["error"].get<std::string>().find("command document_open_ack expected a value for key "
                                               "id but the IPC call used a bytes payload"),
      std::string::npos)
      << refused.dump();
  EXPECT_EQ(report("bytes-echo"), JsonValue::parse(R"({"ok":true,"value":253})"));
}

TEST_F(BridgeChecks, EventsFromWorkerThreadsReachThePageIntact) {
  const JsonValue event = report("worker-event");
  EXPECT_EQ(event["injected"], nullptr) << "no text of an event may run as code";
  const JsonValue& payload = event["payload"];
  EXPECT_EQ(payload["text"], "\"); window.injected = 1; (\"");
  EXPECT_EQ(payload["html"], "</script><script>window.injected = 2</script>");
  EXPECT_EQ(payload["separators"], "a\u2028b\u2029c");
  EXPECT_EQ(payload["zh"], "中文");
  // The invalid byte 0xFF arrives as the replacement character U+FFFD, and the rest of the event
  // is still delivered.
  EXPECT_EQ(payload["broken"], "ok\uFFFD");
  EXPECT_EQ(payload["n"], 42);

  EXPECT_EQ(report("tricky-event"), JsonValue::parse(R"({"payload":"tricky","injected":null})"));
}

TEST_F(BridgeChecks, AssetsLoadWithTheirTypesUnderThePolicy) {
  const JsonValue assets = report("assets");
  EXPECT_EQ(assets["/index.html"],
            JsonValue::parse(R"({"status":200,"type":"text/html","policy":true})"));
  EXPECT_EQ(assets["/bridge.js"],
            JsonValue::parse(R"({"status":200,"type":"text/javascript","policy":true})"));
  EXPECT_EQ(assets["/style.css"],
            JsonValue::parse(R"({"status":200,"type":"text/css","policy":true})"));
  EXPECT_EQ(assets["/data.json"],
            JsonValue::parse(R"({"status":200,"type":"application/json","policy":true})"));
  EXPECT_EQ(assets["/missing.txt"]["status"], 404);
  EXPECT_EQ(assets["styled"], "7px");
  EXPECT_EQ(assets["data"], JsonValue::parse(R"({"kind":"fixture"})"));
  EXPECT_EQ(report("eval"), "blocked") << "the content-security policy forbids eval";
}

TEST_F(BridgeChecks, ModuleWorkerStarts) {
  EXPECT_EQ(report("worker"),
            JsonValue::parse(R"({"answer":42,"module":true,"origin":"wendle://app"})"));
}

TEST(GtkShellWindow, NavigationOutsideTheAppIsRefused) {
  ShellHarness harness("navigation.html");
  WENDLE_BUILD_OR_SKIP(harness);
  ASSERT_TRUE(harness.run_until([&] { return harness.has_report("still-here"); }));
  EXPECT_EQ(harness.report("loaded"), "wendle://app/navigation.html");
  EXPECT_EQ(harness.report("still-here"), "wendle://app/navigation.html");
}

TEST(GtkShellWindow, ClosingTheWindowRunsTheExitRequestThenTheExitHook) {
  ShellHarness harness("open_queue.html");
  WENDLE_BUILD_OR_SKIP(harness);
  bool window_while_running = false;
  ASSERT_TRUE(harness.run_until([&] {
    // Sampled inside the predicate, while the loop still runs: once run_until has returned the
    // window is gone, and the check would come too late.
    window_while_running = harness.shell.has_window(app::kMainWindowLabel);
    return harness.has_report("inbox");
  }));
  EXPECT_TRUE(window_while_running);
  EXPECT_TRUE(harness.run_result().has_value());
  EXPECT_EQ(harness.hooks_seen(), (std::vector<std::string>{"exit_requested", "exited"}));

  // After the loop: no window, events are refused, and a dialog request fails instead of waiting.
  EXPECT_FALSE(harness.shell.has_window(app::kMainWindowLabel));
  EXPECT_FALSE(harness.shell.emit("document-open-changed", nullptr).has_value());
  std::optional<app::FileDialogResult> dialog;
  // The dialog is asked for from another thread while no loop runs to serve it. The join makes the
  // result safe to read, and it would hang if the request waited.
  std::thread worker([&] { dialog = harness.shell.run_file_dialog({}); });
  worker.join();
  EXPECT_EQ(dialog->status, app::FileDialogResult::Status::failed);
}

TEST(GtkShellWindow, AFailingSetupHookStopsTheRunWithItsText) {
  ::setenv("GSETTINGS_BACKEND", "memory", 0);
  GtkShell shell;
  bool posted_ran = false;
  ShellHooks hooks;
  hooks.setup = [&]() -> base::Result<> {
    // Queued from inside the hook just before it fails, so the work is already pending when the
    // run is given up.
    shell.run_on_main([&] { posted_ran = true; });
    return base::fail("main window not found");
  };
  if (!shell.build(generate_app_context(test_page_assets()), std::move(hooks),
                   ShellOptions{.ephemeral_storage = true})) {
    GTEST_SKIP() << "no display: the window tests need one (./dev test runs Xvfb)";
  }
  // The build has succeeded by now; the hook's failure comes out of run(), its text appended to a
  // fixed prefix.
  auto ran = shell.run();
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().code,
            "Failed to setup app: error encountered during setup hook: main window not found");
  EXPECT_FALSE(posted_ran) << "work for the main thread never runs after a failed setup";
}

}  // namespace
}  // namespace wendle::ui::testing
