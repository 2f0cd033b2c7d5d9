/*
 * Adds an event to the stored queue as one read-change-write cycle. The settings and arguments are
 * checked first, without the lock; then the queue is read, pruned, extended, cut to its bounds and
 * written under a single hold of it. A failure before the write returns false and leaves the file
 * with its former content.
 */
#include "services/telemetry/queue_telemetry_event.hpp"

#include <chrono>

#include "base/utf8.hpp"
#include "base/uuid.hpp"
#include "services/telemetry/telemetry_clock.hpp"
#include "services/telemetry/telemetry_events.hpp"
#include "services/telemetry/telemetry_queue.hpp"
#include "services/telemetry/telemetry_settings.hpp"

namespace wendle::services::telemetry {
namespace {

// The new entry, or none when it could not be written back as valid text: a properties string
// that is not UTF-8 would make the whole file unreadable, and recording would stop for good.
std::optional<types::QueueEntry> new_entry(std::string_view name, const base::JsonValue& properties,
                                           std::int64_t queued_at) {
  auto event_id = base::new_uuid_text();
  if (!event_id) return std::nullopt;
  types::QueueEntry entry{.event_id = std::move(*event_id),
                          .event = std::string(name),
                          .occurred_at = rfc3339_utc(std::chrono::system_clock::now()),
                          .queued_at = queued_at};
  for (const auto& [key, value] : properties.items()) entry.properties.emplace(key, value);
  // The entry is encoded in a queue of its own, so the test speaks for this entry and not for
  // those already stored.
  if (!base::is_valid_utf8(types::encode_queue_file({.events = {entry}}))) return std::nullopt;
  return entry;
}

}  // namespace

bool queue_telemetry_event(const base::Result<std::filesystem::path>& app_data_dir,
                           TelemetryQueueLock& queue_lock, std::string_view name,
                           const base::JsonValue& properties) {
  auto enabled = read_telemetry_settings(app_data_dir);
  if (!enabled || !*enabled) return false;
  if (!properties.is_object() || !is_telemetry_event_name(name)) return false;

  // `guard` lives to the end of the function; letting go between the read and the write could
  // overwrite an upload's removals or another event.
  auto [guard, broken] = queue_lock.lock();
  if (broken) return false;
  auto queue = read_telemetry_queue(app_data_dir);
  if (!queue) return false;
  const std::int64_t now = unix_seconds(std::chrono::system_clock::now());
  queue->events = prune_old_telemetry_entries(std::move(queue->events), now);
  auto entry = new_entry(name, properties, now);
  // Nothing has been written yet, so the pruning above is dropped too.
  if (!entry) return false;
  queue->events.push_back(std::move(*entry));
  keep_telemetry_queue_bounds(queue->events);
  return write_telemetry_queue(app_data_dir, *queue).has_value();
}

}  // namespace wendle::services::telemetry
