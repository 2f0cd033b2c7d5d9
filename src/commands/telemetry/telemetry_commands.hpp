// The bodies of the telemetry switch's commands. Both answer {"enabled": boolean}, the same text
// that "settings.json" holds.
#pragma once

#include "commands/command_results.hpp"

namespace wendle::app {
struct AuthState;
struct TelemetryState;
}  // namespace wendle::app

namespace wendle::commands {

// Whether telemetry is on. Main thread: reads one small file and takes no lock. Errors:
// "telemetry_storage_unavailable", "telemetry_settings_read_failed", "telemetry_settings_invalid".
JsonResult telemetry_settings(Application& app, app::TelemetryState& telemetry);

// Switches telemetry on or off; switching off deletes the queue, switching on records
// "app_started" with {"launchSource": "telemetry_enabled"} and starts an upload. Errors: those of
// services::telemetry::set_telemetry_enabled.
JsonResult telemetry_set_enabled(Application& app, app::AuthState& auth,
                                 app::TelemetryState& telemetry, bool enabled);

}  // namespace wendle::commands
