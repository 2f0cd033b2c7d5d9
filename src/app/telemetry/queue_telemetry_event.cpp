/*
 * Forwards an event to the telemetry service's queue, supplying the application's data directory
 * and the queue lock that uploads also hold a share in.
 */
#include "app/telemetry/queue_telemetry_event.hpp"

#include "app/application.hpp"
#include "services/telemetry/queue_telemetry_event.hpp"

namespace wendle::app {

bool queue_telemetry_event(Application& app, TelemetryState& telemetry, std::string_view event,
                           const base::JsonValue& properties) {
  return services::telemetry::queue_telemetry_event(app.shell().app_data_dir(),
                                                    *telemetry.queue_lock, event, properties);
}

}  // namespace wendle::app
