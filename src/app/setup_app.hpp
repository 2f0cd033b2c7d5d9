// The setup hook: runs once on the main thread when the event loop is first ready, right after
// the main window has been created.
#pragma once

#include <expected>
#include <string>

namespace wendle::app {

class Application;

// Queues the launch paths (on a worker, without waiting), requires the window "main" ("main
// window not found"), switches its native decorations off and records "app_started". The error
// is the text the shell stops the program with, inside setup_failure_text.
std::expected<void, std::string> setup_app(Application& app);

}  // namespace wendle::app
