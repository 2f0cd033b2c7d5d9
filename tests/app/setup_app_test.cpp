/*
 * Drives setup_app with a fake shell and checks its visible effects: the queued launch documents,
 * the emitted events, the window request and the recorded start. Some of these arrive after
 * setup_app has returned, so the tests wait for a number of events before they look. Where they
 * then read the events or files for a final verdict, they destroy the application first.
 */
#include "app/startup/setup_app.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "app/application.hpp"
#include "app/document_open/document_open_state.hpp"
#include "app/startup/start_up_failure.hpp"
#include "tests/app/fake_shell_port.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"

namespace wendle::app {
namespace {

namespace fs = std::filesystem;

// The port and the environment variable belong to the fixture, so they outlive the application
// each test holds as a local.
class SetupApp : public ::testing::Test {
 protected:
  std::unique_ptr<Application> start(std::vector<std::string> arguments) {
    return std::move(*Application::create(port, std::move(arguments)));
  }

  // The events of the queue file, each as {"event", "properties"}.
  std::vector<nlohmann::json> recorded() const {
    // Gives an empty list when there is no data folder, or when the queue file is missing or does
    // not parse; parsing is told not to throw.
    std::vector<nlohmann::json> out;
    if (!port.data_dir) return out;
    std::ifstream in(*port.data_dir / "telemetry" / "events.json");
    auto queue = nlohmann::json::parse(in, nullptr, false);
    if (queue.is_discarded()) return out;
    for (const auto& entry : queue["events"]) {
      out.push_back({{"event", entry["event"]}, {"properties", entry["properties"]}});
    }
    return out;
  }

  testing::FakeShellPort port;
  // Uploads of recorded events go nowhere.
  testing::ScopedEnvironmentVariable api_base{"TARVO_API_BASE_URL", ""};
};

TEST_F(SetupApp, QueuesTheFilteredLaunchPathsAndAnnouncesThemOnce) {
  // mkdtemp replaces the six X characters in place, so the string names the real folder
  // afterwards.
  std::string pattern = (fs::temp_directory_path() / "wendle-setup-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  std::ofstream(dir / "a.pdf") << "%PDF";
  std::ofstream(dir / "b.pdf") << "%PDF";
  const fs::path previous = fs::current_path();
  fs::current_path(dir);  // relative launch paths are taken against the working directory

  // Four arguments should leave two requests: the program name and the option are no documents.
  // One path is relative and one absolute, to cover both forms.
  auto app = start({"wendle", "--minimized", "a.pdf", (dir / "b.pdf").string()});
  ASSERT_TRUE(setup_app(*app).has_value());
  // The working directory is put back only after the announcement, since the relative path may
  // still need it until then.
  ASSERT_TRUE(port.wait_for_events(1));
  fs::current_path(previous);

  auto inbox = *list_document_open_inbox(app->states().document_open);
  ASSERT_EQ(inbox.requests.size(), 2u);
  EXPECT_EQ(inbox.requests[0].file_name, "a.pdf");
  EXPECT_EQ(inbox.requests[1].file_name, "b.pdf");
  // Counting after the application is gone also catches a second announcement made late.
  app.reset();
  EXPECT_EQ(port.events().size(), 1u);
  fs::remove_all(dir);
}

TEST_F(SetupApp, SwitchesDecorationsOffAndRecordsTheStart) {
  wendle::test::TempDir dir;
  port.data_dir = dir.path();
  auto app = start({"wendle"});
  ASSERT_TRUE(setup_app(*app).has_value());
  EXPECT_TRUE(port.wait_for_events(1));  // an empty launch list is announced as well

  const std::vector<std::pair<std::string, WindowRequest>> requests = {
      {"main", WindowRequest::remove_decorations}};
  EXPECT_EQ(port.window_requests(), requests);
  // The whole list is compared, so an extra or repeated event fails the test too.
  EXPECT_EQ(recorded(),
            (std::vector<nlohmann::json>{
                {{"event", "app_started"}, {"properties", {{"launchSource", "desktop"}}}}}));
}

TEST_F(SetupApp, FailsWithoutTheMainWindowOrWhenTheShellRefuses) {
  port.windows.clear();
  auto app = start({"wendle"});
  auto missing = setup_app(*app);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, "main window not found");
  EXPECT_EQ(setup_failure_text(missing.error().code),
            "Failed to setup app: error encountered during setup hook: main window not found");
  EXPECT_TRUE(recorded().empty());

  // The same application is set up again: the earlier failure does not stick, and now the shell's
  // own refusal text comes back as the code.
  port.windows.insert("main");
  port.refuse_decorations = "window is gone";
  EXPECT_EQ(setup_app(*app).error().code, "window is gone");
}

TEST_F(SetupApp, StartsTheSystemFontImportBesideTheLaunchPaths) {
  wendle::test::TempDir dir;
  port.data_dir = dir.path();
  // Declared before the application, so the variable and the data folder stay in place until the
  // application is destroyed.
  testing::ScopedEnvironmentVariable binary("KELVOR_SERVICE_BINARY",
                                            wendle::build_paths::kelvor_service());
  auto app = start({"wendle"});
  // No start delay and a short poll keep the import well inside the port's ten-second wait.
  ASSERT_TRUE(setup_app(*app, {.start_delay = std::chrono::milliseconds(0),
                               .poll_interval = std::chrono::milliseconds(10)}));
  ASSERT_TRUE(port.wait_for_events(2));
  app.reset();

  // The two events come from separate work and may arrive in either order; a multiset ignores the
  // order but still notices duplicates.
  std::multiset<std::string> names;
  for (const auto& event : port.events()) names.insert(event.name);
  EXPECT_EQ(names,
            (std::multiset<std::string>{"document-open-changed", "editor-font-library-changed"}));
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "fonts" / ".system-chinese-fonts-v1.json"));
}

}  // namespace
}  // namespace wendle::app
