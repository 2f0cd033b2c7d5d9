// Long real documents in the real program's window under the test display, driven through
// WebKitWebDriver: the gnuplot manual (311 pages, package gnuplot-doc) read page by page finds
// every page drawn as it arrives, with only the pages near the view existing as elements; a
// 20,000-page document opens with the toolbar and its first page on screen while the web process
// stays light, also once the reader has jumped to its last page; searching the manual for a word
// it holds ten thousand times finds every one pdftotext finds, with only the rows in view of the
// results list existing as elements.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "driven_program.hpp"
#include "long_pdf.hpp"
#include "shipped_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "tests/support/child_processes.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFirstPageDrawn = R"(canvas[data-page-number="1"][data-rendered="true"])";

#define LONG_ASSERT_OK(expression)                                                              \
  do {                                                                                          \
    const auto& long_result = (expression);                                                     \
    ASSERT_TRUE(long_result) << long_result.error().code << ": " << long_result.error().detail; \
  } while (false)

// Reads on from the page shown, as a reader does: waits until the view has drawn what it wants
// (the pages in view and those ahead), turns to the next page by scrolling its top to the view's
// top, and, two frames later (the scroll handled, the page's element placed), looks whether the
// page arrived drawn at the zoom shown. Pages are read until `last` or until the script has run
// 10 s; answers how far it got, the pages that arrived undrawn and the most page elements,
// canvases and thumbnails that existed at once. The next page's element, which exists before the
// page is reached, is given a few frames to appear (the view re-renders after its scroll event);
// without it the reading stops and names the page and the elements there were.
constexpr std::string_view kReadOn = R"js(
const [from, last] = arguments;
const done = arguments[arguments.length - 1];
const view = document.querySelector('.PageView');
const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
const counts = () => ({
  surfaces: document.querySelectorAll('.PageSurface').length,
  canvases: document.querySelectorAll('canvas').length,
  thumbnails: document.querySelectorAll('[data-thumbnail-page]').length,
});
(async () => {
  const started = performance.now();
  const undrawn = [];
  let most = counts();
  let page = from;
  while (page < last && performance.now() - started < 10000) {
    while (view.dataset.drawing !== 'idle') await frame();
    const next = page + 1;
    const selector = `.PageSurface[data-page-index="${next - 1}"]`;
    let surface = view.querySelector(selector);
    for (let wait = 0; !surface && wait < 120; wait += 1) {
      await frame();
      surface = view.querySelector(selector);
    }
    if (!surface) {
      const present = [...view.querySelectorAll('.PageSurface')].map((e) => e.dataset.pageIndex);
      done({ page: last, undrawn: [...undrawn, next], most, absent: { page: next, present } });
      return;
    }
    view.scrollTop = surface.offsetTop - 12;
    await frame();
    await frame();
    if (!view.querySelector(`canvas[data-page-number="${next}"][data-rendered="true"]`))
      undrawn.push(next);
    const now = counts();
    most = {
      surfaces: Math.max(most.surfaces, now.surfaces),
      canvases: Math.max(most.canvases, now.canvases),
      thumbnails: Math.max(most.thumbnails, now.thumbnails),
    };
    page = next;
  }
  done({ page, undrawn, most });
})();
)js";

class LongDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!::getenv("DISPLAY"))
      GTEST_SKIP() << "no display: the window tests need one (./dev test runs Xvfb)";
    if (!find_webkit_webdriver())
      GTEST_SKIP() << "WebKitWebDriver is not installed (package webkit2gtk-driver)";
    auto found = shipped_pdf(kGnuplotManual);
    if (!found) GTEST_SKIP() << "not installed: " << found.error().detail;
    manual_ = *found;
    for (const char* name : {"runtime", "data", "cache", "config"})
      fs::create_directory(root_ / name);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    // Private folders, no keyring, and no maker API: nothing leaves the machine.
    auto driver = WebDriver::start({{"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
                                    {"XDG_DATA_HOME", (root_ / "data").string()},
                                    {"XDG_CACHE_HOME", (root_ / "cache").string()},
                                    {"XDG_CONFIG_HOME", (root_ / "config").string()},
                                    {"GSETTINGS_BACKEND", "memory"},
                                    {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
                                    {"TARVO_API_BASE_URL", "http://127.0.0.1:9"}},
                                   program_output_);
    LONG_ASSERT_OK(driver);
    driver_ = std::move(*driver);
  }

  void TearDown() override {
    if (!HasFailure() || !fs::exists(program_output_)) return;
    std::ifstream output(program_output_);
    std::cerr << "program output:\n" << std::string(std::istreambuf_iterator<char>(output), {});
  }

  test::TempDir folder_;
  const fs::path root_ = folder_.path();
  const fs::path program_output_ = root_ / "program output.log";
  fs::path manual_;
  std::unique_ptr<WebDriver> driver_;  // ends before the folder goes
};

TEST_F(LongDocuments, ReadingTheManualPageByPageFindsEachPageDrawnWhenItArrives) {
  auto session =
      WebDriverSession::create(*driver_, wendle::build_paths::wendle_program(), {manual_.string()});
  LONG_ASSERT_OK(session);
  WebDriverElements page(*driver_, *session);
  LONG_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  LONG_ASSERT_OK(page.wait_for(R"([data-page-count="311"])"));

  int reached = 1;
  std::vector<int> undrawn;
  base::JsonValue most;
  while (reached < 311) {
    auto read = session->execute_async(kReadOn, base::JsonValue::array({reached, 311}));
    LONG_ASSERT_OK(read);
    const int now = (*read)["page"].get<int>();
    ASSERT_GT(now, reached) << "reading on made no progress from page " << reached;
    reached = now;
    for (const auto& number : (*read)["undrawn"]) undrawn.push_back(number.get<int>());
    ASSERT_FALSE(read->contains("absent")) << "no element for the next page: " << read->dump();
    most = (*read)["most"];
  }
  EXPECT_TRUE(undrawn.empty()) << undrawn.size() << " pages arrived undrawn, the first "
                               << undrawn.front();
  // Only the pages near the view exist: a few page elements, a few canvases and the thumbnails
  // of one column's view.
  EXPECT_LE(most["surfaces"].get<int>(), 8) << most.dump();
  EXPECT_LE(most["canvases"].get<int>(), 40) << most.dump();
  EXPECT_LE(most["thumbnails"].get<int>(), 24) << most.dump();
}

TEST_F(LongDocuments, TwentyThousandPagesOpenWithPageOneShownAndTheWebProcessLight) {
  const fs::path document = root_ / "twenty thousand pages.pdf";
  LONG_ASSERT_OK(write_long_pdf(manual_, 20000, document));
  auto session = WebDriverSession::create(*driver_, wendle::build_paths::wendle_program(),
                                          {document.string()});
  LONG_ASSERT_OK(session);
  WebDriverElements page(*driver_, *session);
  LONG_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(120)));
  LONG_ASSERT_OK(page.find(R"([data-page-count="20000"])"));
  LONG_ASSERT_OK(page.find(R"([data-action="save-as"])"));  // the toolbar is there

  const auto program = driven_program_pid();
  ASSERT_TRUE(program) << "the program the driver started is not found";
  const auto web = web_process_of(*program);
  ASSERT_TRUE(web) << "the program has no web process";
  const auto opened = resident_mib(*web);
  ASSERT_TRUE(opened);
  EXPECT_LT(*opened, 400) << "MiB in the web process after opening";

  // To the last page through the page number, as a reader jumps.
  auto number = page.find(R"(input[aria-label="页码"])");
  LONG_ASSERT_OK(number);
  LONG_ASSERT_OK(page.replace_text(*number, "20000\uE007"));
  LONG_ASSERT_OK(page.wait_for(R"(canvas[data-page-number="20000"][data-rendered="true"])",
                               std::chrono::seconds(120)));
  auto surfaces =
      session->execute_async("arguments[0](document.querySelectorAll('.PageSurface').length)");
  LONG_ASSERT_OK(surfaces);
  EXPECT_LE(surfaces->get<int>(), 8);
  const auto at_end = resident_mib(*web);
  ASSERT_TRUE(at_end);
  EXPECT_LT(*at_end, 400) << "MiB in the web process at the last page";
}

// Where pdftotext finds `word` (in lower case) in `pdf` in any case: how often, as
// `grep -o -i` counts it, and the last page (1-based) that holds it.
struct Found {
  long count = 0;
  int last_page = 0;
};

Found pdftotext_finds(const fs::path& pdf, const std::string& word) {
  std::string text;
  if (FILE* pipe = ::popen(("pdftotext -q '" + pdf.string() + "' -").c_str(), "r")) {
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      text.append(buffer, got);
    ::pclose(pipe);
  }
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  Found found;
  int page = 1;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t hit = text.find(word, at);
    const std::size_t feed = text.find('\f', at);
    if (hit == std::string::npos) break;
    if (feed < hit) {
      page += 1;
      at = feed + 1;
      continue;
    }
    found.count += 1;
    found.last_page = page;
    at = hit + word.size();
  }
  return found;
}

TEST_F(LongDocuments, SearchingTheManualFindsEveryHitWithOnlyTheRowsInViewAsElements) {
  const Found expected = pdftotext_finds(manual_, "the");
  ASSERT_GT(expected.count, 5000);
  auto session =
      WebDriverSession::create(*driver_, wendle::build_paths::wendle_program(), {manual_.string()});
  LONG_ASSERT_OK(session);
  WebDriverElements page(*driver_, *session);
  LONG_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  auto box = page.wait_for(R"(input[type="search"])");
  LONG_ASSERT_OK(box);
  LONG_ASSERT_OK(page.replace_text(*box, "the\uE007"));
  auto count = page.wait_for(R"([data-search-state="done"])", std::chrono::seconds(60));
  LONG_ASSERT_OK(count);
  auto found = page.attribute(*count, "data-search-count");
  LONG_ASSERT_OK(found);
  EXPECT_EQ(std::stol(found->get<std::string>()), expected.count);

  const auto rows = [&] {
    auto shown = page.evaluate("return document.querySelectorAll('.search-panel__hit').length;");
    return shown && shown->is_number() ? shown->get<int>() : -1;
  };
  EXPECT_GT(rows(), 0);
  EXPECT_LE(rows(), 80);

  // The previous hit from none is the last: the list scrolls to it and the pages go to its page.
  auto previous = page.find(R"(.search-panel__bar button[title="上一个"])");
  LONG_ASSERT_OK(previous);
  LONG_ASSERT_OK(page.click(*previous));
  const std::string last_hit =
      ".search-panel__hit--current[data-hit-index=\"" + std::to_string(expected.count - 1) + "\"]";
  LONG_ASSERT_OK(page.wait_for(last_hit));
  const std::string last_page = "canvas[data-page-number=\"" + std::to_string(expected.last_page) +
                                "\"][data-rendered=\"true\"]";
  LONG_ASSERT_OK(page.wait_for(last_page, std::chrono::seconds(60)));
  EXPECT_LE(rows(), 80);
}

}  // namespace
}  // namespace wendle::ui::testing
