/*
 * Registers the lookup of an operation's receipt in the method table.
 */
#include "standin/engine/task_methods.hpp"

#include "kelvor/sidecar/v2/tasks.grpc.pb.h"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

void add_task_methods(MethodTable& table, std::shared_ptr<OperationLog> operations) {
  // The handler holds its own share of the log, keeping it alive as long as the handler exists.
  table.emplace(path_of<v2::TaskService>("GetOperation"),
                typed_method<v2::OperationRef, v2::OperationReceipt>(
                    [operations](const v2::OperationRef& ref, v2::OperationReceipt& receipt) {
                      receipt = operations->receipt(ref);
                      return grpc::Status::OK;
                    }));
}

}  // namespace wendle::standin
