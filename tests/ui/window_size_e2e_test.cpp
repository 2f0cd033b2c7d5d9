// The real program's window on screens smaller than its own size of 1360 x 860: it opens at the
// size of the screen's work area (the whole screen on a display without panels), so that its side
// panels are on screen, and never smaller than 960 x 680.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "private_display.hpp"
#include "tests/support/build_paths.hpp"
#include "webdriver_client.hpp"
#include "webdriver_elements.hpp"
#include "workbench_fixture.hpp"

namespace wendle::ui::testing {
namespace {

struct Screen {
  int width;
  int height;
  int window_width;
  int window_height;
};

class SmallScreen : public WorkbenchTest, public ::testing::WithParamInterface<Screen> {
 protected:
  // The program, and the driver with it, are shown on a display of this test's own with the
  // screen of the case.
  WorkbenchOptions options() override {
    auto display = PrivateDisplay::start(GetParam().width, GetParam().height);
    if (!display) return {};
    display_.emplace(std::move(*display));
    return {.environment = display_->environment()};
  }

  // The driver and the program go before their display does.
  void TearDown() override {
    WorkbenchTest::TearDown();
    driver_.reset();
  }

  std::optional<PrivateDisplay> display_;
};

TEST_P(SmallScreen, TheWindowOpensAtTheWorkAreaButNotBelowItsSmallestSize) {
  ASSERT_TRUE(display_) << "no display of the screen's size";
  auto session = WebDriverSession::create(*driver_, build_paths::wendle_program());
  WORKBENCH_ASSERT_OK(session);
  WebDriverElements page(*driver_, *session);
  WORKBENCH_ASSERT_OK(page.wait_for(".app"));
  const base::JsonValue expected = {GetParam().window_width, GetParam().window_height};
  // The window takes its size once it is shown, which may come after the page's first drawing.
  base::JsonValue size;
  for (int i = 0; i < 60 && size != expected; ++i) {
    auto seen = page.evaluate("return [innerWidth, innerHeight];");
    WORKBENCH_ASSERT_OK(seen);
    size = *seen;
    if (size != expected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(size, expected);
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreen,
                         ::testing::Values(Screen{1200, 800, 1200, 800},
                                           Screen{900, 600, 960, 680}),
                         [](const ::testing::TestParamInfo<Screen>& screen) {
                           return std::to_string(screen.param.width) + "x" +
                                  std::to_string(screen.param.height);
                         });

}  // namespace
}  // namespace wendle::ui::testing
