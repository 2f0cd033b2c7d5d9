#include "app/telemetry/track_event.hpp"

#include "app/states/telemetry_state.hpp"

namespace wendle::app {

void track_event(Application& /*app*/, AuthState& /*auth*/, TelemetryState& telemetry,
                 std::string_view event, base::JsonValue properties) {
  auto [queue, poisoned] = telemetry.queue.lock();
  if (poisoned) return;
  queue->push_back(UsageEvent{std::string(event), std::move(properties)});
}

}  // namespace wendle::app
