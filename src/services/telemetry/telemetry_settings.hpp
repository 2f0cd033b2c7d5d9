// The user's telemetry switch, kept in "settings.json"; on until the user switches it off.
#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "services/telemetry/telemetry_queue_lock.hpp"

namespace wendle::services::telemetry {

// Whether telemetry is on; a missing file reads as on. A small read without locks, fit for the
// main thread. Errors: "telemetry_storage_unavailable", "telemetry_settings_read_failed",
// "telemetry_settings_invalid".
[[nodiscard]] base::Result<bool> read_telemetry_settings(
    const base::Result<std::filesystem::path>& app_data_dir);

// Writes the switch, then, when it is turned off, deletes the queue under its lock (the settings
// come first, so a failed deletion still leaves telemetry off). Turning it on keeps the queue and
// the installation id. Answers the value written. Errors: "telemetry_storage_unavailable",
// "telemetry_settings_write_failed", "telemetry_queue_unavailable" (the lock is broken),
// "telemetry_queue_clear_failed".
[[nodiscard]] base::Result<bool> set_telemetry_enabled(
    const base::Result<std::filesystem::path>& app_data_dir, TelemetryQueueLock& queue_lock,
    bool enabled);

}  // namespace wendle::services::telemetry
