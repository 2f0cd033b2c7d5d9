// Recording one usage event: appended to "events.json" while telemetry is on. Recording never
// fails its caller; an event that cannot be kept is simply lost.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "services/telemetry/telemetry_queue_lock.hpp"

namespace wendle::services::telemetry {

// Appends the event `name` (one of kTelemetryEventNames) with its properties (a JSON object) to
// the queue under the lock, pruning entries older than seven days and keeping the queue within its
// bounds in the same write. True when the queue file was written (also when the new entry alone
// was too large to keep and only the pruning was written); false when telemetry is off or its
// settings unreadable, for any other name or properties, a broken lock, an unreadable or invalid
// queue (left as it is), or a failed write. Blocks on the lock and the disk; any thread.
bool queue_telemetry_event(const base::Result<std::filesystem::path>& app_data_dir,
                           TelemetryQueueLock& queue_lock, std::string_view name,
                           const base::JsonValue& properties);

}  // namespace wendle::services::telemetry
