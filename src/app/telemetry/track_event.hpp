// Recording a usage event. Never fails and never blocks for long.
#pragma once

#include <string_view>

#include "base/json_value.hpp"

namespace wendle::app {

class Application;
struct AuthState;
struct TelemetryState;

// Queues `event` with its properties (a JSON object). The account state is where the upload that
// the telemetry service starts will find the login token; the queue is dropped silently when its
// lock is broken, since usage events must never fail the work that records them.
void track_event(Application& app, AuthState& auth, TelemetryState& telemetry,
                 std::string_view event, base::JsonValue properties);

}  // namespace wendle::app
