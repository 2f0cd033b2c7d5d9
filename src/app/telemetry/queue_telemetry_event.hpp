// Recording a usage event in this application's queue, without starting an upload: sign-out uses
// it to upload the "logout" event under the account that signed out.
#pragma once

#include <string_view>

#include "base/json_value.hpp"

namespace wendle::app {

class Application;
struct TelemetryState;

// True when the event reached "events.json"; see services::telemetry::queue_telemetry_event.
// Blocks briefly on the queue lock and the disk; any thread.
bool queue_telemetry_event(Application& app, TelemetryState& telemetry, std::string_view event,
                           const base::JsonValue& properties);

}  // namespace wendle::app
