// The bodies of the telemetry switch's commands. Both answer {"enabled": boolean}, the same text
// that "settings.json" holds.
#pragma once

#include "app/dispatch/invocation.hpp"

namespace wendle::app {
class Application;
struct AuthState;
struct TelemetryState;
}  // namespace wendle::app

namespace wendle::commands {

// Whether telemetry is on. Main thread: reads one small file and takes no lock. Errors:
// "telemetry_storage_unavailable", "telemetry_settings_read_failed", "telemetry_settings_invalid".
app::JsonResult telemetry_settings(app::Application& app, app::TelemetryState& telemetry);

// Switches telemetry on or off; switching off deletes the queue, switching on records
// "app_started" with {"launchSource": "telemetry_enabled"} and starts an upload. Errors: those of
// services::telemetry::set_telemetry_enabled.
app::JsonResult telemetry_set_enabled(app::Application& app, app::AuthState& auth,
                                      app::TelemetryState& telemetry, bool enabled);

}  // namespace wendle::commands
