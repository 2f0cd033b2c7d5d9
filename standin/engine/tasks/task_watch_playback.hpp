// One task's history as its script plays it out to every WatchTask stream of the task. Events keep
// their places: a stream that resumes after sequence n goes on at the item after the event
// numbered n (the start snapshot's sequence + its place), so each stream sees the events the
// watcher still lacks. Pauses are the task's own silence: the first stream that reaches one
// starts it, and later streams wait only for what is left of it. An end of the stream, clean or
// failed, ends only the first stream that reaches it; later streams go on past it. After the last
// item a stream of a finished task ends cleanly; one of an unfinished task stays open (the task
// has nothing more to say) until the client goes away or the engine stops.
//
// The task's snapshot (GetTask) is the start snapshot with every event that a stream has sent so
// far applied, under that event's place in the history.
//
// A task whose work the engine does itself (a Word conversion) has its events appended as they
// happen: each counts as sent the moment it is made, so GetTask tells it, and streams that have
// sent everything before it go on with it.
//
// A task that has not ended can be cancelled: its history then ends with a TASK_CANCELLED status
// event right after the events sent so far. Streams still send those events, skip the rest of the
// script (pauses too) and then send the cancel event; a stream that holds or waits out a pause
// goes on at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "kelvor/sidecar/v2/tasks.pb.h"
#include "standin/engine/script/task_watch_script.hpp"

namespace wendle::standin {

// What a stream does next.
struct WatchSend {
  kelvor::sidecar::v2::TaskEvent event;
};
struct WatchPauseUntil {
  std::chrono::steady_clock::time_point until;
};
struct WatchFinish {
  grpc::Status status;
};
// Nothing more to send: keep the stream open until it is cancelled.
struct WatchHold {};
using WatchStep = std::variant<WatchSend, WatchPauseUntil, WatchFinish, WatchHold>;

// Called once, with the task's snapshot then, when the task first reaches an end state (a stream
// sent the event that ends it, or it was cancelled); on the thread that got it there, with no lock
// of the playback held.
using TaskEndHandler = std::function<void(const kelvor::sidecar::v2::TaskSnapshot&)>;

// Any thread.
class TaskWatchPlayback {
 public:
  TaskWatchPlayback(kelvor::sidecar::v2::TaskSnapshot start,
                    std::shared_ptr<const TaskScript> script, TaskEndHandler on_end = {});

  // Where a stream that resumes after `after_sequence` starts: the first item, when the sequence
  // is not past the start snapshot's.
  std::size_t first_item_after(std::uint64_t after_sequence) const;

  // The step at item `next` and the item after it, past the ends other streams have used.
  WatchStep step(std::size_t& next);

  kelvor::sidecar::v2::TaskSnapshot snapshot() const;

  // Adds an event at the end of the task's history (a payload only, as a script's events are).
  void append(TaskWatchEvent event);

  // Whether the history holds an item at `next`, which a stream that has nothing more to send
  // waits for.
  bool has_item(std::size_t next) const;

  // Cancels the task; false when it has already ended (cancelled or not).
  bool cancel();

  // Whether the task was cancelled: a waiting stream asks, to go on at once.
  bool cancelled() const;

 private:
  WatchStep step_locked(std::size_t& next);
  WatchStep event_step(std::size_t index);
  kelvor::sidecar::v2::TaskSnapshot snapshot_locked() const;
  // Reports the end once, after the lock is given up; `ended` holds the snapshot to report.
  void report_end(std::optional<kelvor::sidecar::v2::TaskSnapshot> ended);

  const kelvor::sidecar::v2::TaskSnapshot start_;
  // The script's items, and the events appended after them.
  std::vector<TaskWatchItem> items_;
  // The sequence each item's place gives (events: their own; others: the event before them).
  std::vector<std::uint64_t> sequences_;

  mutable std::mutex mutex_;
  // The highest place any stream has sent.
  std::uint64_t reached_;
  std::vector<std::optional<std::chrono::steady_clock::time_point>> pause_ends_;
  std::vector<bool> ends_used_;
  const TaskEndHandler on_end_;
  bool end_reported_ = false;
  // Set by a cancel: the highest place sent then, and the event that ends the history after it.
  bool cancelled_ = false;
  std::uint64_t cancel_base_ = 0;
  kelvor::sidecar::v2::TaskEvent cancel_event_;
};

}  // namespace wendle::standin
