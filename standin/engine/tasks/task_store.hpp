// The engine's long-running tasks: every start makes one, numbered in order ("task-1", "task-2",
// ...), so a run is deterministic. A task is kept with its script's playback
// (task_watch_playback.hpp), which its WatchTask streams play and its snapshot comes from.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kelvor/sidecar/v2/common.pb.h"
#include "kelvor/sidecar/v2/tasks.pb.h"
#include "standin/engine/script/task_watch_script.hpp"
#include "standin/engine/tasks/task_watch_playback.hpp"

namespace wendle::standin {

class TaskStore {
 public:
  // Snapshots carry `instance_id`, the engine's own.
  explicit TaskStore(std::string instance_id) : instance_id_(std::move(instance_id)) {}

  // A new task for the start request of `context`: queued, at the script's start sequence (0
  // without a script), on the context's snapshot, under its request id. Returns its first
  // snapshot. `on_end` hears of the task's end (task_watch_playback.hpp); `fill` gives the start
  // snapshot a payload (a conversion's first record) before anyone sees it.
  kelvor::sidecar::v2::TaskSnapshot start(
      const kelvor::sidecar::v2::OperationContext& context,
      std::shared_ptr<const TaskScript> script, TaskEndHandler on_end = {},
      const std::function<void(kelvor::sidecar::v2::TaskSnapshot&)>& fill = {});

  // The task's snapshot now; none for a task id it never made or one of another session.
  std::optional<kelvor::sidecar::v2::TaskSnapshot> snapshot(
      const kelvor::sidecar::v2::TaskRef& task) const;

  // The playback the task's streams share; none, as above, for a task it does not know.
  std::shared_ptr<TaskWatchPlayback> playback(const kelvor::sidecar::v2::TaskRef& task) const;

 private:
  struct Task {
    std::string session_id;
    std::shared_ptr<TaskWatchPlayback> playback;
  };

  std::string instance_id_;
  mutable std::mutex mutex_;
  std::uint64_t task_count_ = 0;
  std::map<std::string, Task> tasks_;
};

}  // namespace wendle::standin
