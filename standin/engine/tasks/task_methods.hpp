// TaskService as far as the engine keeps it: the receipts of its operation log, the snapshots of
// its tasks and their event streams.
#pragma once

#include <memory>

#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/calls/operation_log.hpp"
#include "standin/engine/tasks/task_store.hpp"

namespace wendle::standin {

// Adds GetOperation, which answers every lookup with a receipt (OPERATION_UNKNOWN for a request id
// it cannot place), never with an error; and GetTask, which answers the task's snapshot, or
// NOT_FOUND ("editor_task_not_found") for a task it does not know in that session; and WatchTask,
// which plays the task's scripted history (task_watch_call.hpp).
void add_task_methods(MethodTable& table, std::shared_ptr<OperationLog> operations,
                      std::shared_ptr<const TaskStore> tasks);

}  // namespace wendle::standin
