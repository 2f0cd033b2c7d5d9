/*
 * Makes the numbered tasks and finds them again by id and session. One mutex guards the counter
 * and the map, while a task's progress lives in its playback, which has a lock of its own.
 */
#include "standin/engine/tasks/task_store.hpp"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

v2::TaskSnapshot TaskStore::start(const v2::OperationContext& context,
                                  std::shared_ptr<const TaskScript> script, TaskEndHandler on_end,
                                  const std::function<void(v2::TaskSnapshot&)>& fill) {
  std::lock_guard lock(mutex_);
  v2::TaskSnapshot snapshot;
  snapshot.set_instance_id(instance_id_);
  *snapshot.mutable_snapshot() = context.snapshot();
  snapshot.set_task_id("task-" + std::to_string(++task_count_));
  snapshot.set_sequence(script ? script->start_sequence : 0);
  snapshot.set_state(v2::TASK_QUEUED);
  snapshot.set_request_id(context.request_id());
  // Runs under the store's lock, so `fill` must not call back into the store. It comes before the
  // playback copies the snapshot, so later snapshots build on its payload too.
  if (fill) fill(snapshot);
  tasks_.emplace(snapshot.task_id(), Task{context.snapshot().session_id(),
                                          std::make_shared<TaskWatchPlayback>(
                                              snapshot, std::move(script), std::move(on_end))});
  return snapshot;
}

std::optional<v2::TaskSnapshot> TaskStore::snapshot(const v2::TaskRef& task) const {
  // playback() takes and releases the store's lock, so rebuilding the snapshot does not hold up
  // other starts.
  auto found = playback(task);
  if (!found) return std::nullopt;
  return found->snapshot();
}

std::shared_ptr<TaskWatchPlayback> TaskStore::playback(const v2::TaskRef& task) const {
  std::lock_guard lock(mutex_);
  auto found = tasks_.find(task.task_id());
  if (found == tasks_.end() || found->second.session_id != task.session_id()) return nullptr;
  return found->second.playback;
}

}  // namespace wendle::standin
