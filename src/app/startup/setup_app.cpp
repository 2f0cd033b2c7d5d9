#include "app/startup/setup_app.hpp"

#include <filesystem>
#include <system_error>

#include "app/application.hpp"
#include "app/document_open/document_open_feeders.hpp"
#include "app/startup/start_up_failure.hpp"
#include "app/telemetry/track_event.hpp"

namespace wendle::app {

base::Result<> setup_app(Application& app, FontImportTiming font_import) {
  start_system_font_import(app, font_import);

  // Without a readable working directory relative launch paths stay relative.
  std::error_code error;
  std::filesystem::path base = std::filesystem::current_path(error);
  if (error) base.clear();
  // Also for an empty list: the front end learns from the event that the queue is ready.
  enqueue_launch_paths(app, collect_launch_paths(app.arguments(), base));

  ShellPort& shell = app.shell();
  if (!shell.has_window(kMainWindowLabel)) return base::fail(kMainWindowNotFoundText);
  if (auto undecorated = shell.request_window(kMainWindowLabel, WindowRequest::remove_decorations);
      !undecorated) {
    return base::fail(std::move(undecorated.error()));
  }

  ManagedStates& states = app.states();
  track_event(app, states.auth, states.telemetry, "app_started",
              base::JsonValue::object({{"launchSource", "desktop"}}));
  return {};
}

}  // namespace wendle::app
