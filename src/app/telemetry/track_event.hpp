// Recording a usage event. Never fails and never blocks for long.
#pragma once

#include <string_view>

#include "base/json_value.hpp"

namespace wendle::app {

class Application;
struct AuthState;
struct TelemetryState;

// Appends `event` with its properties (a JSON object) to "events.json" when telemetry is on, and
// then starts one background upload under the account stored at that time. An event that cannot
// be kept (telemetry off, a broken queue, a full disk) is dropped silently: usage events must never
// fail the work that records them. Any thread.
void track_event(Application& app, AuthState& auth, TelemetryState& telemetry,
                 std::string_view event, base::JsonValue properties);

}  // namespace wendle::app
