/*
 * Queues the event first and starts an upload only if it was kept, so a dropped event costs no
 * background job.
 */
#include "app/telemetry/track_event.hpp"

#include "app/telemetry/queue_telemetry_event.hpp"
#include "app/telemetry/spawn_telemetry_flush.hpp"

namespace wendle::app {

void track_event(Application& app, AuthState& auth, TelemetryState& telemetry,
                 std::string_view event, base::JsonValue properties) {
  if (!queue_telemetry_event(app, telemetry, event, properties)) return;
  spawn_telemetry_flush_with_stored_token(app, auth, telemetry);
}

}  // namespace wendle::app
