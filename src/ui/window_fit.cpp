/*
 * Limits each window side to the work area, then raises it to its minimum.
 */
#include "ui/window_fit.hpp"

#include <algorithm>

namespace wendle::ui {
namespace {

// The minimum is applied last, so it wins: wanted 1200, smallest 800, available 700 gives 800.
int fit_side(int wanted, int smallest, int available) {
  return std::max(smallest, std::min(wanted, available));
}

}  // namespace

WindowSize fit_window_size(const WindowConfig& config, WindowSize work_area) {
  return WindowSize{
      .width = fit_side(config.width, config.min_width, work_area.width),
      .height = fit_side(config.height, config.min_height, work_area.height),
  };
}

}  // namespace wendle::ui
