// The real program driven through WebDriver: WebKitWebDriver starts it with --automation, a
// session drives its own window, and a script in the page calls a command through the page's
// bridge module, as the front end does. Started without the flag, the program cannot be driven.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"
#include "webdriver_client.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;
using base::JsonValue;

// Waits for the app page, then posts arguments[0] with no arguments to the command bridge as the
// page's bridge module does, and ends with {ok, value} or {ok, error}.
constexpr std::string_view kInvokeScript = R"js(
const [command, done] = arguments;
const loaded = () => location.protocol === 'wendle:' && document.readyState === 'complete';
while (!loaded()) await new Promise((resolve) => setTimeout(resolve, 20));
// The reply's envelope comes as JSON text, the message of the post's rejection.
const reply = await window.webkit.messageHandlers.wendle.postMessage({ command, payload: {} })
  .then((value) => ({ value }), (error) => {
    try {
      return JSON.parse(error.message);
    } catch {
      return { error: String(error) };
    }
  });
done('json' in reply ? { ok: true, value: reply.json } : { ok: false, error: reply.error });
)js";

class WebDriverRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!::getenv("DISPLAY"))
      GTEST_SKIP() << "no display: the window tests need one (./dev test runs Xvfb)";
    if (!find_webkit_webdriver())
      GTEST_SKIP() << "WebKitWebDriver is not installed (package webkit2gtk-driver)";
    for (const char* name : {"runtime", "data", "cache", "config"})
      fs::create_directory(root_ / name);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    // Private folders: no hand-over to an instance the user runs, nothing written to the home.
    auto driver = WebDriver::start({{"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
                                    {"XDG_DATA_HOME", (root_ / "data").string()},
                                    {"XDG_CACHE_HOME", (root_ / "cache").string()},
                                    {"XDG_CONFIG_HOME", (root_ / "config").string()},
                                    {"GSETTINGS_BACKEND", "memory"}});
    ASSERT_TRUE(driver) << driver.error().code << ": " << driver.error().detail;
    driver_ = std::move(*driver);
  }
  test::TempDir folder_;
  const fs::path root_ = folder_.path();
  std::unique_ptr<WebDriver> driver_;  // ends before the folder goes
};

TEST_F(WebDriverRun, DrivesTheProgramsWindowAndCallsACommandThroughTheBridge) {
  auto session = WebDriverSession::create(*driver_, wendle::build_paths::wendle_program());
  ASSERT_TRUE(session) << session.error().code << ": " << session.error().detail;

  auto inbox = session->execute_async(kInvokeScript, JsonValue::array({"document_open_inbox"}));
  ASSERT_TRUE(inbox) << inbox.error().code << ": " << inbox.error().detail;
  EXPECT_EQ(*inbox, JsonValue::parse(R"({"ok":true,"value":{"requests":[],"notice":null}})"));

  auto unknown = session->execute_async(kInvokeScript, JsonValue::array({"no_such_command"}));
  ASSERT_TRUE(unknown) << unknown.error().code << ": " << unknown.error().detail;
  EXPECT_EQ(*unknown,
            JsonValue::parse(R"({"ok":false,"error":"Command no_such_command not found"})"));

  auto ended = session->end();
  EXPECT_TRUE(ended) << ended.error().code << ": " << ended.error().detail;
}

TEST_F(WebDriverRun, WithoutTheAutomationFlagNoSessionStarts) {
  const JsonValue capabilities = {
      {"capabilities",
       {{"alwaysMatch",
         {{"webkitgtk:browserOptions",
           {{"binary", wendle::build_paths::wendle_program()}, {"args", JsonValue::array()}}}}}}}};
  // The driver waits for a program that never lets it in; the flagged program lets it in within
  // a second or two, so a few seconds without a session say enough.
  auto created = driver_->send("POST", "/session", capabilities, std::chrono::seconds(5));
  EXPECT_FALSE(created) << "a session started: " << created->dump();
}

}  // namespace
}  // namespace wendle::ui::testing
