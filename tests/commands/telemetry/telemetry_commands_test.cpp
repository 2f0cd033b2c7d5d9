// The telemetry commands and recording through the application, with uploads to the real stand-in
// maker server and the queue in a real temporary data folder.
#include "commands/telemetry/telemetry_commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/account/account_gate.hpp"
#include "app/application.hpp"
#include "app/telemetry/queue_telemetry_event.hpp"
#include "app/telemetry/spawn_telemetry_flush.hpp"
#include "app/telemetry/track_event.hpp"
#include "maker_standin.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/commands/command_test_support.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::app {
namespace telemetry_commands_test {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ScopedEnvironmentVariable;

constexpr char kBatchPath[] = "/api/tracking/events/batch";

class TelemetryCommands : public ::testing::Test {
 protected:
  // The server has to run before its address is known, and the application is created last, once
  // the address and the data folder are set. A failed assertion here makes GoogleTest skip the
  // test body.
  void SetUp() override {
    auto started = wendle::test::MakerStandin::start();
    ASSERT_TRUE(started) << started.error().code;
    maker = std::move(*started);
    api_base.emplace("TARVO_API_BASE_URL", maker->origin() + "/");
    port.data_dir = dir.path() / "data";
    app = std::move(*Application::create(port, {"wendle"}));
  }

  testing::CallResult call(const std::string& name, const std::string& payload = "{}") {
    return testing::call_command(*app, name, testing::json_payload(payload));
  }
  // Gives the bare error code, without the "error:" prefix that testing::answer_text puts before
  // it.
  static std::string answer_text(const testing::CallResult& result) {
    if (!result.answer) return result.answer.error().code;
    return std::get<JsonText>(*result.answer).text;
  }

  void track(std::string_view event) {
    auto& states = app->states();
    track_event(*app, states.auth, states.telemetry, event, json::object({{"step", 1}}));
  }

  fs::path queue_file() const { return dir.path() / "data" / "telemetry" / "events.json"; }
  // Reads the file directly, so it also works once the application is gone. A missing or
  // half-written file parses as discarded and gives null, which differs from the empty array of a
  // queue that has been sent.
  json queued() const {
    std::ifstream in(queue_file());
    auto queue = json::parse(in, nullptr, false);
    return queue.is_discarded() ? json() : queue["events"];
  }

  std::vector<json> batch_requests() {
    std::vector<json> bodies;
    for (const auto& request : maker->requests()) {
      if (request["path"] == kBatchPath) bodies.push_back(request);
    }
    return bodies;
  }

  // Waits up to five seconds for `count` uploads and then for the queue to be empty again.
  bool uploads_done(std::size_t count) {
    // The server can log a request before the sender has emptied the queue, so the count alone
    // would let a test go on while a flush is still finishing. More uploads than `count` pass too.
    for (int i = 0; i < 500; ++i) {
      if (batch_requests().size() >= count && queued() == json::array()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  wendle::test::TempDir dir;
  // The token store must never reach the user's keyring.
  ScopedEnvironmentVariable no_bus{"DBUS_SESSION_BUS_ADDRESS",
                                   "unix:path=" + (dir.path() / "no-bus").string()};
  testing::FakeShellPort port;
  std::unique_ptr<wendle::test::MakerStandin> maker;
  std::optional<ScopedEnvironmentVariable> api_base;
  // Declared last and so destroyed first: uploads that run while the application ends still find
  // the server, the environment and the folder in place.
  std::unique_ptr<Application> app;
};

// No settings file exists at the start, so the first answer shows that recording is on by default.
TEST_F(TelemetryCommands, RecordingUploadsSignedOutAndSwitchingOffClearsAndStopsIt) {
  const auto settings = call("telemetry_settings");
  EXPECT_EQ(answer_text(settings), R"({"enabled":true})");
  EXPECT_FALSE(settings.on_pool_thread);

  track("pdf_opened");
  ASSERT_TRUE(uploads_done(1));
  const auto requests = batch_requests();
  EXPECT_FALSE(wendle::test::MakerStandin::header_of(requests[0], "Authorization"));
  const json body = json::parse(requests[0]["body"].get<std::string>());
  EXPECT_EQ(body["sessionId"], app->states().telemetry.session_id);
  EXPECT_EQ(body["events"][0]["event"], "pdf_opened");

  track("pdf_save_failed");
  // Waiting for the second upload keeps a running flush from touching the queue while it is being
  // cleared.
  ASSERT_TRUE(uploads_done(2));
  EXPECT_EQ(answer_text(call("telemetry_set_enabled", R"({"enabled":false})")),
            R"({"enabled":false})");
  // The file was still there with an empty list after the upload, so its absence shows that
  // switching off removes it.
  EXPECT_FALSE(fs::exists(queue_file()));
  EXPECT_EQ(answer_text(call("telemetry_settings")), R"({"enabled":false})");
  track("pdf_opened");
  EXPECT_FALSE(fs::exists(queue_file()));
}

// A fresh folder already reads as enabled, yet switching on explicitly still records app_started.
TEST_F(TelemetryCommands, SwitchingOnRecordsTheStartAndUploadsItUnderTheStoredAccount) {
  // Stored before the switch, because the upload that the switch starts has to find it.
  ASSERT_TRUE(services::account::write_auth_token(auth_token_storage(*app, app->states().auth),
                                                  "token-of-the-user"));
  EXPECT_EQ(answer_text(call("telemetry_set_enabled", R"({"enabled":true})")),
            R"({"enabled":true})");
  ASSERT_TRUE(uploads_done(1));
  const auto request = batch_requests().at(0);
  EXPECT_EQ(wendle::test::MakerStandin::header_of(request, "Authorization"), "token-of-the-user");
  const json body = json::parse(request["body"].get<std::string>());
  EXPECT_EQ(body["events"][0]["event"], "app_started");
  EXPECT_EQ(body["events"][0]["properties"], json({{"launchSource", "telemetry_enabled"}}));
}

// No token is stored in this test, so the header can only come from the argument of the flush.
TEST_F(TelemetryCommands, AnEventQueuedByHandGoesOutWithTheTokenGivenToTheFlush) {
  auto& telemetry = app->states().telemetry;
  ASSERT_TRUE(queue_telemetry_event(*app, telemetry, "logout", json::object()));
  EXPECT_TRUE(batch_requests().empty());  // queuing alone starts no upload
  spawn_telemetry_flush(*app, telemetry, "token-read-before-sign-out");
  ASSERT_TRUE(uploads_done(1));
  EXPECT_EQ(wendle::test::MakerStandin::header_of(batch_requests().at(0), "Authorization"),
            "token-read-before-sign-out");
}

// The answer already says signed out while the upload still carries the old token, so the token
// has to be read before sign-out drops it.
TEST_F(TelemetryCommands, SignOutUploadsItsEventUnderTheAccountThatLeft) {
  ASSERT_TRUE(services::account::write_auth_token(auth_token_storage(*app, app->states().auth),
                                                  "token-of-the-leaving-user"));
  const auto logout = call("auth_logout");
  EXPECT_EQ(answer_text(logout), R"({"authenticated":false})");
  EXPECT_FALSE(logout.on_pool_thread);
  ASSERT_TRUE(uploads_done(1));
  const auto request = batch_requests().at(0);
  EXPECT_EQ(wendle::test::MakerStandin::header_of(request, "Authorization"),
            "token-of-the-leaving-user");
  EXPECT_EQ(json::parse(request["body"].get<std::string>())["events"][0]["event"], "logout");
}

TEST_F(TelemetryCommands, TheSettingsCommandsReportTheirErrors) {
  fs::create_directories(dir.path() / "data" / "telemetry");
  // The number 1 is not taken as true: a setting of the wrong type is an error, not a reason to
  // fall back to the default.
  std::ofstream(dir.path() / "data" / "telemetry" / "settings.json") << R"({"enabled":1})";
  EXPECT_EQ(answer_text(call("telemetry_settings")), "telemetry_settings_invalid");
  // Position 0 means that the text starts with "invalid args"; the rest of the message is left
  // open.
  EXPECT_EQ(answer_text(call("telemetry_set_enabled", R"({"enabled":"yes"})")).find("invalid args"),
            0u);

  // The application was created with a data folder, so these errors show that the folder is looked
  // up on each call.
  port.data_dir.reset();
  EXPECT_EQ(answer_text(call("telemetry_settings")), "telemetry_storage_unavailable");
  EXPECT_EQ(answer_text(call("telemetry_set_enabled", R"({"enabled":true})")),
            "telemetry_storage_unavailable");
}

TEST_F(TelemetryCommands, AnUploadStartedAsTheProgramEndsSendsNothing) {
  // Set before the event is tracked, so the upload sees the flag whenever it gets to run.
  app->states().editor_sidecar.shutting_down.set();
  track("pdf_opened");
  app.reset();  // runs the queued upload
  EXPECT_TRUE(batch_requests().empty());
  // The unsent event stays in the queue file.
  EXPECT_EQ(queued().size(), 1u);
}

}  // namespace telemetry_commands_test
}  // namespace wendle::app
