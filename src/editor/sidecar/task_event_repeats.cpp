/*
 * Wraps a sink so that a task event already passed on is dropped. Each payload is reduced to a key
 * of task id and sequence; one without such a key goes straight through, and the others pass only
 * if their key is new. Copies of the returned sink share one memory of keys, guarded by a mutex.
 */
#include "editor/sidecar/task_event_repeats.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace wendle::editor::sidecar {
namespace {

constexpr std::size_t kRememberedEvents = 4096;

using EventKey = std::pair<std::string, std::uint64_t>;

// The (taskId, sequence) of a snapshot or delta payload; none for anything else.
std::optional<EventKey> key_of(const base::JsonValue& payload) {
  if (!payload.is_object()) return std::nullopt;
  const auto kind = payload.find("kind");
  if (kind == payload.end() || !kind->is_string()) return std::nullopt;
  // The kind is not part of the key: a delta with sequence 5 is dropped if a snapshot of the same
  // task with sequence 5 went out before.
  if (*kind != "snapshot" && *kind != "delta") return std::nullopt;
  const auto task = payload.find("taskId");
  const auto sequence = payload.find("sequence");
  if (task == payload.end() || !task->is_string() || sequence == payload.end() ||
      !sequence->is_number_unsigned())
    return std::nullopt;
  return EventKey{task->get<std::string>(), sequence->get<std::uint64_t>()};
}

// The set answers whether a key is known and the queue keeps the order of arrival; both hold the
// same keys, so they must change together under the lock.
class DeliveredEvents {
 public:
  // True the first time `key` is seen.
  bool first_time(EventKey key) {
    std::lock_guard lock(mutex_);
    if (!seen_.insert(key).second) return false;
    order_.push_back(std::move(key));
    // The 4097th key pushes out the oldest one, whose event would then pass again. A repeat does
    // not renew a key's place in the queue.
    if (order_.size() > kRememberedEvents) {
      seen_.erase(order_.front());
      order_.pop_front();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::set<EventKey> seen_;
  std::deque<EventKey> order_;
};

}  // namespace

TaskEventSink without_repeated_task_events(TaskEventSink sink) {
  if (!sink) return sink;
  auto delivered = std::make_shared<DeliveredEvents>();
  return std::make_shared<const std::function<void(const base::JsonValue&)>>(
      [sink = std::move(sink), delivered](const base::JsonValue& payload) {
        const auto key = key_of(payload);
        // The lock is released before the sink runs, so a slow sink does not hold up other
        // threads' checks. If two threads bring the same event, only one gets past this line.
        if (key && !delivered->first_time(*key)) return;
        (*sink)(payload);
      });
}

}  // namespace wendle::editor::sidecar
