// The editor commands' test bench: a fresh application with a temporary data folder whose sidecar
// is the real stand-in engine (its calls logged to a file), and, for the commands that check the
// account, the real stand-in maker with a signed-in or signed-out user. Commands are called
// through the dispatcher as the shell calls them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/account/account_gate.hpp"
#include "app/application.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "app/sidecar/shutdown_sidecar.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "maker_standin.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/commands/command_test_support.hpp"
#include "tests/editor/test_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::commands::test {

class CommandFixture : public ::testing::Test {
 protected:
  CommandFixture() { port.data_dir = dir.path() / "data"; }

  void TearDown() override {
    if (app_) {
      app::shutdown_sidecar(*app_);
      app_.reset();
    }
    maker_.reset();
    auto left = wendle::test::children_left();
    EXPECT_TRUE(left.empty()) << left.size() << " child processes left";
  }

  // The application, made on first use (after any maker or script set-up).
  app::Application& app() {
    if (!app_) app_ = std::move(*app::Application::create(port, {"wendle"}));
    return *app_;
  }

  // Stops the application and its sidecar; the next app() starts both anew, with the script as it
  // is then. The data folder, and with it a signed-in user, stays.
  void restart_app() {
    if (!app_) return;
    app::shutdown_sidecar(*app_);
    app_.reset();
  }

  // The stand-in engine's behaviour for its methods: the inside of the script's "methods"
  // object. Before the first command that starts the sidecar.
  void script(const std::string& methods) {
    std::ofstream(dir.path() / "script.json") << R"({"methods": {)" << methods << "}}";
    script_variable_.emplace("KELVOR_STANDIN_SCRIPT", (dir.path() / "script.json").string());
  }

  // Starts the stand-in maker and points the application at it. Before app().
  wendle::test::MakerStandin& start_maker() {
    auto maker = wendle::test::MakerStandin::start({});
    EXPECT_TRUE(maker) << maker.error().code;
    maker_ = std::move(*maker);
    api_variable_.reset();
    api_variable_.emplace("TARVO_API_BASE_URL", maker_->origin());
    return *maker_;
  }

  // Starts the stand-in maker refusing every upload of usage events, so that recorded events stay
  // in the data folder's queue for queued_events(). Before app().
  void start_maker_keeping_events() {
    nlohmann::json refusals = nlohmann::json::array();
    for (int i = 0; i < 50; ++i) refusals.push_back({{"status", 503}});
    ASSERT_TRUE(start_maker().script({{"/api/tracking/events/batch", refusals}}));
  }

  // The queued usage events whose name starts with `prefix`, oldest first, each as
  // {"name": properties}.
  std::vector<nlohmann::json> queued_events(std::string_view prefix) {
    std::vector<nlohmann::json> events;
    std::ifstream in(dir.path() / "data" / "telemetry" / "events.json");
    if (!in) return events;
    const nlohmann::json queue = nlohmann::json::parse(in);
    for (const nlohmann::json& entry : queue["events"]) {
      const std::string name = entry["event"].get<std::string>();
      if (name.starts_with(prefix)) events.push_back({{name, entry["properties"]}});
    }
    return events;
  }

  // A signed-in user: the maker knows the token and the application has it stored.
  void sign_in() {
    if (!maker_) start_maker();
    ASSERT_TRUE(maker_->add_token("token-of-the-test", {{"id", 1}, {"name", "Test user"}}));
    auto& auth = app().states().auth;
    auto written = services::account::write_auth_token(app::auth_token_storage(app(), auth),
                                                       "token-of-the-test");
    ASSERT_TRUE(written) << written.error().code;
  }

  // Calls `command` with `payload` (a JSON object) and waits for its answer.
  app::testing::CallResult call(std::string command, const nlohmann::json& payload) {
    return app::testing::call_command(app(), std::move(command),
                                      app::testing::json_payload(payload.dump()));
  }

  // A document of `pages` empty pages written with qpdf into the test folder.
  std::filesystem::path write_pdf(const std::string& name, int pages) {
    const auto path = dir.path() / name;
    std::ofstream(path, std::ios::binary) << editor::test_pdf::make_test_pdf(pages);
    return path;
  }

  // Opens `pdf` as a session through the router, as the document-open command does; the
  // session's record as the sidecar answered it.
  nlohmann::json open_session(const std::filesystem::path& pdf) {
    auto client = app::ensure_sidecar_client(app());
    EXPECT_TRUE(client) << client.error().code;
    if (!client) return {};
    const nlohmann::json body{{"pdfPath", pdf.string()}};
    auto answer = editor::router::route_sidecar_request({.client = *client,
                                                         .method = "POST",
                                                         .path = "/v1/editor/sessions",
                                                         .body = &body,
                                                         .deadline = std::chrono::seconds(30)});
    EXPECT_TRUE(answer) << answer.error().code;
    if (!answer) return {};
    return nlohmann::json::parse(std::get<editor::router::JsonReply>(*answer).text);
  }

  // The stand-in engine's logged calls of `method` ("/kelvor.sidecar.v2.X/Y"), or of every
  // method when empty.
  std::vector<nlohmann::json> engine_calls(std::string_view method = {}) const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir.path() / "calls.jsonl");
    for (std::string line; std::getline(in, line);) {
      auto logged = nlohmann::json::parse(line);
      if (method.empty() || logged["method"].get<std::string>() == method) {
        out.push_back(std::move(logged));
      }
    }
    return out;
  }

  wendle::test::TempDir dir;
  app::testing::FakeShellPort port;

 private:
  app::testing::ScopedEnvironmentVariable binary_{"KELVOR_SERVICE_BINARY",
                                                  wendle::build_paths::kelvor_service()};
  app::testing::ScopedEnvironmentVariable call_log_{"KELVOR_STANDIN_CALL_LOG",
                                                    (dir.path() / "calls.jsonl").string()};
  // The user's real keyring is never touched: the token key lives in the data folder's key file.
  app::testing::ScopedEnvironmentVariable no_keyring_{"DBUS_SESSION_BUS_ADDRESS",
                                                      "unix:path=/nonexistent/bus"};
  std::optional<app::testing::ScopedEnvironmentVariable> script_variable_;
  // Without the stand-in maker, calls to the maker's API (usage uploads) fail before anything is
  // sent.
  std::optional<app::testing::ScopedEnvironmentVariable> api_variable_{std::in_place,
                                                                       "TARVO_API_BASE_URL", ""};
  std::unique_ptr<wendle::test::MakerStandin> maker_;
  std::unique_ptr<app::Application> app_;
};

}  // namespace wendle::commands::test
