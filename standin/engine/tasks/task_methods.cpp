/*
 * Connects the task service's methods to the operation log and the task store: receipts and
 * snapshots are single replies, while a watch becomes a stream call of its own. The handlers hold
 * shared ownership of both stores, so these live as long as the method table's entries do.
 */
#include "standin/engine/tasks/task_methods.hpp"

#include "kelvor/sidecar/v2/tasks.pb.h"
#include "standin/engine/protocol/error_status.hpp"
#include "standin/engine/protocol/protocol_services.hpp"
#include "standin/engine/tasks/task_watch_call.hpp"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

void add_task_methods(MethodTable& table, std::shared_ptr<OperationLog> operations,
                      std::shared_ptr<const TaskStore> tasks) {
  table.emplace(path_of<services::TaskService>("GetOperation"),
                typed_method<v2::OperationRef, v2::OperationReceipt>(
                    [operations](const v2::OperationRef& ref, v2::OperationReceipt& receipt) {
                      receipt = operations->receipt(ref);
                      return grpc::Status::OK;
                    }));
  table.emplace(path_of<services::TaskService>("GetTask"),
                typed_method<v2::TaskRef, v2::TaskSnapshot>(
                    [tasks](const v2::TaskRef& task, v2::TaskSnapshot& snapshot) {
                      auto found = tasks->snapshot(task);
                      // The store gives nothing both for an unknown id and for a task of another
                      // session, so a client cannot tell the two apart.
                      if (!found) {
                        return refusal(grpc::StatusCode::NOT_FOUND, "no such task",
                                       "editor_task_not_found");
                      }
                      snapshot = std::move(*found);
                      return grpc::Status::OK;
                    }));
  // The call gets the whole store, not a task, because the task id is known only once the stream
  // has read its request.
  table.emplace(
      path_of<services::TaskService>("WatchTask"),
      StreamMethod{[tasks](CallEnvironment environment, std::string peer, RecordCall record) {
        return new_task_watch_call(environment, std::move(peer), std::move(record), tasks);
      }});
}

}  // namespace wendle::standin
