// The launch file's page 1 in the real window before the front end has drawn it: the shell shows
// the engine's picture of the page at once, in the place and at the size where the front end then
// draws its own (no jump at the hand-over), and takes it away when the user clicks. The front
// end's first read of the document's bytes is held back seconds by the engine's script, so that
// the picture's time on screen is long enough to look at whatever the machine's load.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "desktop_player.hpp"
#include "display_picture.hpp"
#include "driven_program.hpp"
#include "long_pdf.hpp"
#include "png_pixels.hpp"
#include "shipped_pdf.hpp"
#include "tests/support/build_paths.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the bright mark on page 1 is on the window's picture, in window pixels.
struct MarkBox {
  int left = 0;
  int top = 0;
  int right = 0;  // one past
  int bottom = 0;
};

// Only the page view's part of the window is looked at: the thumbnails, left of it, show the mark
// too once drawn.
constexpr int kPageViewLeft = 149;

std::optional<MarkBox> mark_box(const std::string& png) {
  const auto picture = PngPixels::decode(png);
  if (!picture) return std::nullopt;
  long found = 0;
  MarkBox seen{1 << 30, 1 << 30, -1, -1};
  for (int y = 0; y < picture->height(); ++y) {
    for (int x = kPageViewLeft; x < picture->width(); ++x) {
      const unsigned char* p = picture->at(x, y);
      // The mark's magenta, its edges smoothed by either drawing left out.
      if (p[0] < 200 || p[1] > 60 || p[2] < 200) continue;
      ++found;
      seen = {std::min(seen.left, x), std::min(seen.top, y), std::max(seen.right, x + 1),
              std::max(seen.bottom, y + 1)};
    }
  }
  if (found <= 1000) return std::nullopt;
  return seen;
}

// The mark as the window shows it now; none while it is not on screen.
std::optional<MarkBox> mark_on_screen() {
  const auto picture = display_picture_of_program();
  return picture ? mark_box(*picture) : std::nullopt;
}

std::optional<MarkBox> wait_for_mark(std::chrono::seconds within) {
  const auto deadline = Clock::now() + within;
  for (;;) {
    if (auto box = mark_on_screen()) return box;
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The rectangle of the front end's drawing of page 1 in the window, once drawn.
constexpr std::string_view kPageOneRect = R"js(
const done = arguments[arguments.length - 1];
const canvas = document.querySelector('canvas[data-page-number="1"][data-rendered="true"]');
if (!canvas) return done(null);
const r = canvas.getBoundingClientRect();
done({ left: r.left, top: r.top, width: r.width, height: r.height });
)js";

constexpr std::string_view kPageOneDrawn = R"js(
const done = arguments[arguments.length - 1];
done(document.querySelector('canvas[data-page-number="1"][data-rendered="true"]') !== null);
)js";

void expect_near_box(const MarkBox& seen, const MarkBox& wanted, const char* what) {
  EXPECT_NEAR(seen.left, wanted.left, 2) << what;
  EXPECT_NEAR(seen.top, wanted.top, 2) << what;
  EXPECT_NEAR(seen.right, wanted.right, 2) << what;
  EXPECT_NEAR(seen.bottom, wanted.bottom, 2) << what;
}

class LaunchPicture : public WorkbenchTest {
 protected:
  WorkbenchOptions options() override {
    const base::JsonValue methods = {
        {"/kelvor.sidecar.v2.ArtifactService/ReadArtifact", {{{"calls", 1}, {"delayMs", 3000}}}}};
    std::ofstream(script_) << base::JsonValue{{"methods", methods}}.dump();
    return {.environment = {{"KELVOR_STANDIN_SCRIPT", script_.string()}}};
  }

  void SetUp() override {
    WorkbenchTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto manual = shipped_pdf(kGnuplotManual);
    if (!manual) GTEST_SKIP() << "not installed: " << manual.error().detail;
    WORKBENCH_ASSERT_OK(write_long_pdf(*manual, 3, marked_));
    auto session =
        WebDriverSession::create(*driver_, build_paths::wendle_program(), {marked_.string()});
    WORKBENCH_ASSERT_OK(session);
    session_.emplace(std::move(*session));
  }

  bool page_one_drawn() {
    auto drawn = session_->execute_async(kPageOneDrawn);
    return drawn && drawn->is_boolean() && drawn->get<bool>();
  }

  const fs::path script_ = root_ / "engine script.json";
  const fs::path marked_ = root_ / "marked.pdf";
  std::optional<WebDriverSession> session_;
};

TEST_F(LaunchPicture, PageOneIsOnScreenBeforeTheFrontEndDrawsItAndWhereItDrawsIt) {
  const auto shown = wait_for_mark(std::chrono::seconds(30));
  ASSERT_TRUE(shown) << "page 1 never came on screen";
  EXPECT_FALSE(page_one_drawn()) << "the front end drew page 1 before the shell's picture showed";

  WebDriverElements page(*driver_, *session_);
  WORKBENCH_ASSERT_OK(page.wait_for(kFirstPageDrawn, std::chrono::seconds(60)));
  auto rect = session_->execute_async(kPageOneRect);
  WORKBENCH_ASSERT_OK(rect);
  ASSERT_TRUE(rect->is_object()) << rect->dump();
  // The mark lies one inch from the page's top-left corner and is 240 x 96 points: where it is in
  // the front end's page, at the front end's zoom.
  const double left = (*rect)["left"].get<double>();
  const double top = (*rect)["top"].get<double>();
  const double per_point = (*rect)["width"].get<double>() / 612;
  const MarkBox wanted{static_cast<int>(std::lround(left + 72 * per_point)),
                       static_cast<int>(std::lround(top + 72 * per_point)),
                       static_cast<int>(std::lround(left + 312 * per_point)),
                       static_cast<int>(std::lround(top + 168 * per_point))};
  expect_near_box(*shown, wanted, "the shell's picture against the front end's page 1");

  // After the hand-over (two frames after the front end's page 1 was drawn, and the message to
  // the shell) the front end's own drawing shows the mark where the picture did.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto drawn = wait_for_mark(std::chrono::seconds(10));
  ASSERT_TRUE(drawn);
  expect_near_box(*drawn, *shown, "the front end's page 1 against the shell's picture");
}

TEST_F(LaunchPicture, ThePictureGoesWhenTheUserClicks) {
  ASSERT_TRUE(wait_for_mark(std::chrono::seconds(30))) << "page 1 never came on screen";
  // A click on the thumbnails' column, beside the page.
  DisplayKeyboard keyboard;
  auto program = driven_program_pid();
  ASSERT_TRUE(program);
  auto windows = visible_windows(*program);
  WORKBENCH_ASSERT_OK(windows);
  ASSERT_EQ(windows->size(), 1u);
  WORKBENCH_ASSERT_OK(click_in_window(*windows->begin(), 60, 400));
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (mark_on_screen() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(mark_on_screen()) << "the picture stayed after the click";
  EXPECT_FALSE(page_one_drawn()) << "the front end drew page 1 first: the click proved nothing";
}

// A bar put above the pages, as the draft-restore bar is when the front end finds drafts: the page
// view lies lower, and page 1 with it.
constexpr std::string_view kBarAbovePages = R"js(
const done = arguments[arguments.length - 1];
const pages = document.querySelector('.workspace-pages');
const bar = document.createElement('div');
bar.style.flex = '0 0 40px';
pages.insertBefore(bar, pages.firstChild);
done(true);
)js";

TEST_F(LaunchPicture, ThePictureGoesWhenABarMovesThePagesBeforeTheFrontEndDrawsThem) {
  ASSERT_TRUE(wait_for_mark(std::chrono::seconds(30))) << "page 1 never came on screen";
  WebDriverElements page(*driver_, *session_);
  WORKBENCH_ASSERT_OK(page.wait_for(".workspace-pageview", std::chrono::seconds(30)));
  // Laid out as the picture assumed, the page view keeps it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_FALSE(page_one_drawn()) << "the front end drew page 1 first: the test proves nothing";
  EXPECT_TRUE(mark_on_screen()) << "the picture went though the layout was the one it assumed";

  WORKBENCH_ASSERT_OK(session_->execute_async(kBarAbovePages));
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (mark_on_screen() && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(mark_on_screen()) << "the picture stayed over pages that moved";
  EXPECT_FALSE(page_one_drawn()) << "the front end drew page 1 first: the test proves nothing";
}

}  // namespace
}  // namespace wendle::ui::testing
