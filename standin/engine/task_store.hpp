// The engine's long-running tasks: every start makes one, numbered in order ("task-1", "task-2",
// ...), so a run is deterministic. A task is kept with its snapshot for GetTask.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "kelvor/sidecar/v2/common.pb.h"
#include "kelvor/sidecar/v2/tasks.pb.h"

namespace wendle::standin {

class TaskStore {
 public:
  // Snapshots carry `instance_id`, the engine's own.
  explicit TaskStore(std::string instance_id) : instance_id_(std::move(instance_id)) {}

  // A new task for the start request of `context`: queued, at sequence 0, on the context's
  // snapshot, under its request id. Returns its first snapshot.
  kelvor::sidecar::v2::TaskSnapshot start(const kelvor::sidecar::v2::OperationContext& context);

  // The task's snapshot now; none for a task id it never made or one of another session.
  std::optional<kelvor::sidecar::v2::TaskSnapshot> snapshot(
      const kelvor::sidecar::v2::TaskRef& task) const;

 private:
  std::string instance_id_;
  mutable std::mutex mutex_;
  std::uint64_t task_count_ = 0;
  std::map<std::string, kelvor::sidecar::v2::TaskSnapshot> tasks_;
};

}  // namespace wendle::standin
