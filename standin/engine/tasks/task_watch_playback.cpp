/*
 * Plays one task's history to any number of streams and derives the task's snapshot from it. Each
 * stream keeps its own position and asks step() what to do next; the mutex guards what they share:
 * the items, how far the task has got, the pause ends and the cancel. The furthest sequence
 * reached decides which events the snapshot contains, so the task moves on as streams send its
 * events or as append() adds one. The end handler is called at most once, by step() or cancel(),
 * and after the lock is released.
 */
#include "standin/engine/tasks/task_watch_playback.hpp"

#include <google/protobuf/unknown_field_set.h>

#include <algorithm>
#include <optional>
#include <string>

#include "standin/engine/calls/reply_padding.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// The first field number after the payload kinds the schema knows: a newer engine's payload.
constexpr int kUnknownPayloadField = 13;
// Its content: a nested message with one text field, as the known payloads are.
constexpr std::string_view kUnknownPayloadBytes = "\x0a\x0bnew payload";

// A state number outside these three, even one the schema does not name, counts as not ended.
bool is_terminal(int state) {
  return state == v2::TASK_COMPLETED || state == v2::TASK_FAILED || state == v2::TASK_CANCELLED;
}

// What an event's payload changes in the task's snapshot.
void apply_payload(const v2::TaskEvent& event, v2::TaskSnapshot& snapshot) {
  switch (event.payload_case()) {
    case v2::TaskEvent::kStatus:
      snapshot.set_state(event.status().state());
      if (event.status().has_error()) {
        *snapshot.mutable_error() = event.status().error();
      } else {
        // A status without an error wipes the error of an earlier one.
        snapshot.clear_error();
      }
      break;
    case v2::TaskEvent::kProgress:
      *snapshot.mutable_progress() = event.progress();
      break;
    // Text and outputs add up over the events; the other payloads replace what was there. Each
    // event must therefore be applied exactly once per rebuild.
    case v2::TaskEvent::kTextDelta:
      snapshot.mutable_text()->append(event.text_delta().text());
      break;
    case v2::TaskEvent::kOutput:
      *snapshot.add_outputs() = event.output();
      break;
    case v2::TaskEvent::kConversion:
      *snapshot.mutable_conversion() = event.conversion();
      break;
    case v2::TaskEvent::kWatermarkAnalysis:
      *snapshot.mutable_watermark_analysis() = event.watermark_analysis();
      break;
    case v2::TaskEvent::kWatermarkSimilar:
      *snapshot.mutable_watermark_similar() = event.watermark_similar();
      break;
    case v2::TaskEvent::kAgentResult:
      *snapshot.mutable_agent_result() = event.agent_result();
      break;
    // An event without a known payload changes no field here, but snapshot_locked still moves the
    // sequence on to it.
    case v2::TaskEvent::PAYLOAD_NOT_SET:
      break;
  }
}

}  // namespace

TaskWatchPlayback::TaskWatchPlayback(v2::TaskSnapshot start,
                                     std::shared_ptr<const TaskScript> script,
                                     TaskEndHandler on_end)
    : start_(std::move(start)),
      items_(script ? script->items : std::vector<TaskWatchItem>{}),
      reached_(start_.sequence()),
      pause_ends_(items_.size()),
      ends_used_(items_.size(), false),
      on_end_(std::move(on_end)) {
  // Only events take a new number; a pause or an end repeats the one before it. From start
  // sequence 5, an event, a pause and an event get 6, 6 and 7.
  std::uint64_t sequence = start_.sequence();
  for (const auto& item : items_) {
    if (std::holds_alternative<TaskWatchEvent>(item)) ++sequence;
    sequences_.push_back(sequence);
  }
}

// The place just behind the last event the client has seen. With sequences 6, 6, 7 for event,
// pause, event, a client at 6 resumes at index 1, so it still goes through the pause; one at 5
// starts at index 0.
std::size_t TaskWatchPlayback::first_item_after(std::uint64_t after_sequence) const {
  std::lock_guard lock(mutex_);
  // Past the cancel event: a stream with nothing more to see.
  if (cancelled_ && after_sequence >= cancel_event_.sequence()) return sequences_.size() + 1;
  std::size_t first = 0;
  for (std::size_t index = 0; index < sequences_.size(); ++index) {
    if (sequences_[index] > after_sequence) break;
    if (std::holds_alternative<TaskWatchEvent>(items_[index])) first = index + 1;
  }
  return first;
}

WatchStep TaskWatchPlayback::step(std::size_t& next) {
  std::optional<v2::TaskSnapshot> ended;
  WatchStep out;
  {
    std::lock_guard lock(mutex_);
    out = step_locked(next);
    const auto* send = std::get_if<WatchSend>(&out);
    // The sent status alone does not decide: another stream may already have reached a later
    // status that is not terminal, and then the task has not ended.
    if (send && !end_reported_ && send->event.has_status() &&
        is_terminal(send->event.status().state())) {
      v2::TaskSnapshot now = snapshot_locked();
      if (is_terminal(now.state())) {
        end_reported_ = true;
        ended = std::move(now);
      }
    }
  }
  // Called without the lock, so the handler can use this playback again without a deadlock.
  report_end(std::move(ended));
  return out;
}

// Positions of a stream: 0 to the item count while it plays the script, one more once it has
// sent the cancel event.
WatchStep TaskWatchPlayback::step_locked(std::size_t& next) {
  const auto& items = items_;
  while (next < items.size()) {
    const std::size_t index = next++;
    const bool is_event = std::holds_alternative<TaskWatchEvent>(items[index]);
    if (cancelled_) {
      // What was sent before the cancel is still sent; the rest of the script never happens.
      if (is_event && sequences_[index] <= cancel_base_) return event_step(index);
      continue;
    }
    if (is_event) return event_step(index);
    if (const auto* pause = std::get_if<TaskWatchPause>(&items[index])) {
      auto& end = pause_ends_[index];
      // The first stream to get here fixes the end of the pause for all of them; one that arrives
      // later waits only for what is left, or not at all.
      if (!end) end = std::chrono::steady_clock::now() + pause->length;
      return WatchPauseUntil{*end};
    }
    // A scripted end closes one stream only. The flag is shared, so a client that reconnects
    // passes over it and goes on with the next item.
    if (!ends_used_[index]) {
      ends_used_[index] = true;
      return WatchFinish{std::get<TaskWatchEnd>(items[index]).status};
    }
  }
  if (cancelled_) {
    if (next == items.size()) {
      ++next;
      return WatchSend{cancel_event_};
    }
    // Reached at item count plus one: the cancel event was sent, or first_item_after found that
    // the client already had it.
    return WatchFinish{grpc::Status::OK};
  }
  // With the items played out, an ended task closes the stream; otherwise the stream is held,
  // since a cancel or an appended event may still come.
  if (is_terminal(snapshot_locked().state())) return WatchFinish{grpc::Status::OK};
  return WatchHold{};
}

// The cancel event takes the number after the furthest one reached: at 3 it becomes 4, and the
// script's own event 4 is never sent. True only for the call that did the cancelling.
bool TaskWatchPlayback::cancel() {
  std::optional<v2::TaskSnapshot> ended;
  {
    std::lock_guard lock(mutex_);
    // Only events already reached count, so a task whose script completes later can still be
    // cancelled.
    if (cancelled_ || is_terminal(snapshot_locked().state())) return false;
    cancelled_ = true;
    cancel_base_ = reached_;
    cancel_event_.set_instance_id(start_.instance_id());
    cancel_event_.set_task_id(start_.task_id());
    if (start_.has_snapshot()) *cancel_event_.mutable_snapshot() = start_.snapshot();
    cancel_event_.set_sequence(reached_ + 1);
    cancel_event_.mutable_status()->set_state(v2::TASK_CANCELLED);
    // The end may have been reported before, when a terminal status was followed by one that is
    // not; the cancel then takes effect without a second report.
    if (!end_reported_) {
      end_reported_ = true;
      ended = snapshot_locked();
    }
  }
  report_end(std::move(ended));
  return true;
}

// The new event counts as reached at once, before a stream has sent it, and so do the scripted
// events before it. If it ends the task, on_end hears of it when a stream sends it, not here.
void TaskWatchPlayback::append(TaskWatchEvent event) {
  std::lock_guard lock(mutex_);
  const std::uint64_t sequence = (sequences_.empty() ? start_.sequence() : sequences_.back()) + 1;
  items_.emplace_back(std::move(event));
  sequences_.push_back(sequence);
  // pause_ends_ and ends_used_ are indexed like items_, so they must grow with it even though an
  // event uses neither.
  pause_ends_.emplace_back();
  ends_used_.push_back(false);
  reached_ = std::max(reached_, sequence);
}

bool TaskWatchPlayback::has_item(std::size_t next) const {
  std::lock_guard lock(mutex_);
  return next < items_.size();
}

bool TaskWatchPlayback::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

void TaskWatchPlayback::report_end(std::optional<v2::TaskSnapshot> ended) {
  if (ended && on_end_) on_end_(*ended);
}

WatchStep TaskWatchPlayback::event_step(std::size_t index) {
  const auto& item = std::get<TaskWatchEvent>(items_[index]);
  v2::TaskEvent event = item.event;
  event.set_instance_id(item.instance_id.value_or(start_.instance_id()));
  event.set_task_id(item.task_id.value_or(start_.task_id()));
  if (item.snapshot) {
    *event.mutable_snapshot() = *item.snapshot;
  } else if (!item.no_snapshot && start_.has_snapshot()) {
    *event.mutable_snapshot() = start_.snapshot();
  }
  // A scripted number changes only what the client sees; reached_, the snapshot and the resume
  // position go by sequences_.
  event.set_sequence(item.sequence.value_or(sequences_[index]));
  if (item.unknown_payload) {
    event.GetReflection()->MutableUnknownFields(&event)->AddLengthDelimited(
        kUnknownPayloadField, std::string(kUnknownPayloadBytes));
  }
  // Comes after all other fields are set, since a later change would alter the size. If the size
  // cannot be met, the stream finishes with an error and the event does not count as reached.
  if (item.bytes && !pad_to_size(event, *item.bytes)) {
    return WatchFinish{
        grpc::Status(grpc::StatusCode::FAILED_PRECONDITION,
                     "the event cannot be made " + std::to_string(*item.bytes) + " bytes long")};
  }
  // A late stream replays old events, so the maximum keeps the task from going backwards.
  reached_ = std::max(reached_, sequences_[index]);
  return WatchSend{std::move(event)};
}

v2::TaskSnapshot TaskWatchPlayback::snapshot() const {
  std::lock_guard lock(mutex_);
  return snapshot_locked();
}

// Expects the caller to hold mutex_. It replays the events from the start snapshot on each call,
// so nothing has to be kept up to date between calls.
v2::TaskSnapshot TaskWatchPlayback::snapshot_locked() const {
  v2::TaskSnapshot snapshot = start_;
  for (std::size_t index = 0; index < sequences_.size(); ++index) {
    const auto* item = std::get_if<TaskWatchEvent>(&items_[index]);
    if (!item || sequences_[index] > reached_) continue;
    apply_payload(item->event, snapshot);
    snapshot.set_sequence(sequences_[index]);
  }
  if (cancelled_) {
    // Applied last, so the cancelled state wins over whatever state the script had set.
    apply_payload(cancel_event_, snapshot);
    snapshot.set_sequence(cancel_event_.sequence());
  }
  return snapshot;
}

}  // namespace wendle::standin
