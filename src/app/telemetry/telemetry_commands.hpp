// The bodies of the telemetry switch's commands. Both answer {"enabled": boolean}, the same text
// that "settings.json" holds.
#pragma once

#include "app/commands/invocation.hpp"

namespace wendle::app {

class Application;
struct AuthState;
struct TelemetryState;

// Whether telemetry is on. Main thread: reads one small file and takes no lock. Errors:
// "telemetry_storage_unavailable", "telemetry_settings_read_failed", "telemetry_settings_invalid".
JsonResult telemetry_settings(Application& app, TelemetryState& telemetry);

// Switches telemetry on or off; switching off deletes the queue, switching on records
// "app_started" with {"launchSource": "telemetry_enabled"} and starts an upload. Errors: those of
// services::telemetry::set_telemetry_enabled.
JsonResult telemetry_set_enabled(Application& app, AuthState& auth, TelemetryState& telemetry,
                                 bool enabled);

}  // namespace wendle::app
