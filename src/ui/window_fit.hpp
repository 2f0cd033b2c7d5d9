// The size the main window opens at: the one it is configured with where the screen has room for
// it, and otherwise the screen's work area (what panels and docks leave free), so that the whole
// window, its side panels included, is on screen. Never below the window's smallest size, whatever
// the screen.
#pragma once

#include "ui/app_context.hpp"

namespace wendle::ui {

struct WindowSize {
  int width;
  int height;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// Each side on its own: the configured length when the work area is as long, else the work
// area's, and at least the configured smallest.
[[nodiscard]] WindowSize fit_window_size(const WindowConfig& config, WindowSize work_area);

}  // namespace wendle::ui
