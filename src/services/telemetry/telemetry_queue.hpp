// The event queue as kept in "events.json", oldest entry first, and the rules that bound it. The
// callers hold the queue lock around every read-modify-write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "types/telemetry_records.hpp"

namespace wendle::services::telemetry {

// An entry older than this many seconds leaves the queue.
inline constexpr std::int64_t kMaxEntryAgeSeconds = 604800;  // seven days
inline constexpr std::size_t kMaxQueueEntries = 1000;
// The most bytes "events.json" may hold.
inline constexpr std::size_t kMaxQueueBytes = 2097152;

// The queue; empty when there is no file. Errors: "telemetry_storage_unavailable",
// "telemetry_queue_read_failed", "telemetry_queue_invalid" (the file is left as it is).
[[nodiscard]] base::Result<types::QueueFile> read_telemetry_queue(
    const base::Result<std::filesystem::path>& app_data_dir);

// Replaces "events.json" whole. Errors: "telemetry_storage_unavailable",
// "telemetry_queue_write_failed" (the previous file is whole).
[[nodiscard]] base::Result<> write_telemetry_queue(
    const base::Result<std::filesystem::path>& app_data_dir, const types::QueueFile& queue);

// The entries at most seven days old at `now` (seconds since 1970), in their order; an entry
// queued in the future stays.
std::vector<types::QueueEntry> prune_old_telemetry_entries(std::vector<types::QueueEntry> entries,
                                                           std::int64_t now);

// The entries whose event id is none of `ids` (compared byte for byte), in their order.
std::vector<types::QueueEntry> remove_sent_telemetry_entries(std::vector<types::QueueEntry> entries,
                                                             const std::vector<std::string>& ids);

// Keeps the queue within its bounds after an append: an entry too large to fit on its own is
// dropped by itself; then the oldest entries go until at most 1000 remain and the file's text is
// at most 2 MiB.
void keep_telemetry_queue_bounds(std::vector<types::QueueEntry>& entries);

}  // namespace wendle::services::telemetry
