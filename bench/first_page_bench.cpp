// The time from launching the real program with a real PDF to its first page drawn, and prints
//   TIME first_page_ms <median of the launches>
// Each launch is the real program started through WebKitWebDriver (as the end-to-end tests start
// it) with a three-page PDF on its command line, with private folders and the stand-in engine
// beside it; the clock runs from the request that starts the program until the page view marks
// its first page drawn. Without a display it runs itself again under xvfb-run.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/build_paths.hpp"
#include "tests/ui/text_pdf.hpp"
#include "tests/ui/webdriver_client.hpp"

namespace {

using namespace wendle;
using Clock = std::chrono::steady_clock;

constexpr int kLaunches = 5;

// Ends once the first page is drawn: checked at every frame, so the wait adds at most a frame.
constexpr std::string_view kWaitForFirstPage = R"js(
const done = arguments[arguments.length - 1];
const drawn = () => document.querySelector('canvas[data-page-number="1"][data-rendered="true"]');
const check = () => (drawn() ? done(true) : requestAnimationFrame(check));
check();
)js";

// Private folders (a runtime folder of its own for each launch, so that no launch hands over to
// the one before as it ends); no keyring; no call leaves the machine.
base::Result<std::unique_ptr<ui::testing::WebDriver>> start_driver(
    const std::filesystem::path& root, int launch) {
  const auto runtime = root / ("runtime-" + std::to_string(launch));
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  return ui::testing::WebDriver::start({{"XDG_RUNTIME_DIR", runtime.string()},
                                        {"XDG_DATA_HOME", (root / "data").string()},
                                        {"XDG_CACHE_HOME", (root / "cache").string()},
                                        {"XDG_CONFIG_HOME", (root / "config").string()},
                                        {"GSETTINGS_BACKEND", "memory"},
                                        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
                                        {"TARVO_API_BASE_URL", "http://127.0.0.1:9"}});
}

// One launch: milliseconds until the first page was drawn, or the failure.
base::Result<double> launch_once(const std::filesystem::path& root, int launch,
                                 const std::filesystem::path& pdf) {
  auto driver = start_driver(root, launch);
  if (!driver) return base::fail(std::move(driver.error()));
  const auto start = Clock::now();
  auto session = ui::testing::WebDriverSession::create(
      **driver, wendle::build_paths::wendle_program(), {pdf.string()});
  if (!session) return base::fail(std::move(session.error()));
  for (;;) {
    // The driver's script timeout (30 s by default) bounds each wait.
    auto drawn = session->execute_async(kWaitForFirstPage);
    if (drawn && *drawn == true) break;
    if (!drawn && drawn.error().code != "script timeout") return base::fail(drawn.error());
    if (Clock::now() - start > std::chrono::seconds(120))
      return base::fail("timeout", "the first page was not drawn");
  }
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  (void)session->end();
  return ms;
}

}  // namespace

int main(int, char** argv) {
  if (!::getenv("DISPLAY")) {
    ::execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", argv[0], nullptr);
    std::fprintf(stderr, "first_page: no display and no xvfb-run\n");
    return 1;
  }
  if (!ui::testing::find_webkit_webdriver()) {
    std::fprintf(stderr, "first_page: WebKitWebDriver is not installed\n");
    return 1;
  }
  char pattern[] = "/tmp/wendle-first-page-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::filesystem::path root = pattern;
  for (const char* name : {"data", "cache", "config"})
    std::filesystem::create_directories(root / name);
  const auto pdf = root / "three pages.pdf";
  std::ofstream(pdf, std::ios::binary)
      << ui::testing::text_pdf({"Hello Wendle", "Second page", "Third page"});

  std::vector<double> times;
  for (int i = 0; i < kLaunches; ++i) {
    auto ms = launch_once(root, i, pdf);
    if (!ms) {
      std::fprintf(stderr, "first_page: %s: %s\n", ms.error().code.c_str(),
                   ms.error().detail.c_str());
      break;
    }
    times.push_back(*ms);
  }
  const int status = times.size() == kLaunches ? 0 : 1;
  if (status == 0) {
    std::ranges::sort(times);
    std::printf("first_page: %d launches, median %.0f ms (%.0f-%.0f)\n", kLaunches,
                times[kLaunches / 2], times.front(), times.back());
    std::printf("TIME first_page_ms %.0f\n", times[kLaunches / 2]);
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return status;
}
