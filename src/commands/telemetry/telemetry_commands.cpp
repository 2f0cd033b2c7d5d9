/*
 * Reads and changes the stored telemetry switch in the data folder, and answers with the state as
 * the settings service reports it. Switching on also tracks an event, after the setting has been
 * written.
 */
#include "commands/telemetry/telemetry_commands.hpp"

#include "app/application.hpp"
#include "app/telemetry/track_event.hpp"
#include "services/telemetry/telemetry_settings.hpp"
#include "types/telemetry_records.hpp"

namespace wendle::commands {

// These bodies are the front end's entry into the application's own operations.
using namespace app;
namespace {

JsonText settings_text(bool enabled) {
  return JsonText{types::encode_telemetry_settings({.enabled = enabled})};
}

}  // namespace

JsonResult telemetry_settings(Application& app, TelemetryState&) {
  auto enabled = services::telemetry::read_telemetry_settings(app.shell().app_data_dir());
  if (!enabled) return base::fail(std::move(enabled.error()));
  return settings_text(*enabled);
}

JsonResult telemetry_set_enabled(Application& app, AuthState& auth, TelemetryState& telemetry,
                                 bool enabled) {
  // `queue_lock` is dereferenced here, so it must be set before this command can run.
  auto written = services::telemetry::set_telemetry_enabled(app.shell().app_data_dir(),
                                                            *telemetry.queue_lock, enabled);
  if (!written) return base::fail(std::move(written.error()));
  // The event depends on the value the service returned, not on the argument; a failed write has
  // already left, so it tracks nothing.
  if (*written) {
    track_event(app, auth, telemetry, "app_started",
                base::JsonValue::object({{"launchSource", "telemetry_enabled"}}));
  }
  return settings_text(*written);
}

}  // namespace wendle::commands
