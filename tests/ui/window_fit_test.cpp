// The size the main window opens at on screens of every size: its own where there is room, the
// screen's work area where there is not, never below its smallest size.
#include "ui/window_fit.hpp"

#include <gtest/gtest.h>

namespace wendle::ui::window_fit_test {
namespace {

TEST(WindowFit, TheWindowShrinksToTheWorkAreaButNotBelowItsSmallestSize) {
  const WindowConfig config{.width = 1360, .height = 860, .min_width = 960, .min_height = 680};
  struct Case {
    WindowSize work_area;
    WindowSize opened;
  };
  const Case cases[] = {
      {{1600, 1000}, {1360, 860}},  // room to spare
      {{1360, 860}, {1360, 860}},   // just room
      {{1200, 800}, {1200, 800}},   // the whole work area
      {{1920, 800}, {1360, 800}},   // each side on its own
      {{1000, 700}, {1000, 700}},  {{960, 680}, {960, 680}},
      {{900, 600}, {960, 680}},  // the smallest size, though it sticks out
      {{1280, 600}, {1280, 680}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_window_size(config, c.work_area), c.opened)
        << c.work_area.width << " x " << c.work_area.height;
  }
}

}  // namespace
}  // namespace wendle::ui::window_fit_test
