// The setup hook: runs once on the main thread when the event loop is first ready, right after
// the main window has been created.
#pragma once

#include "app/sidecar/system_font_import.hpp"
#include "base/result.hpp"

namespace wendle::app {

class Application;

// Starts the system font import and queues the launch paths (both on workers, without waiting),
// requires the window "main" ("main window not found"), switches its native decorations off and
// records "app_started". The error's code is the text the shell stops the program with, inside
// setup_failure_text. `font_import` is the program's own timing except in tests.
[[nodiscard]] base::Result<> setup_app(Application& app, FontImportTiming font_import = {});

}  // namespace wendle::app
