// The lock over "events.json": every read-modify-write of the queue in this process holds it, and
// only for the file operations, never across a request. It is broken (poisoned) when a holder
// failed while holding it; the queue is then left alone for the rest of the run.
#pragma once

#include <variant>

#include "base/poisonable_mutex.hpp"

namespace wendle::services::telemetry {

using TelemetryQueueLock = base::PoisonableMutex<std::monostate>;

}  // namespace wendle::services::telemetry
