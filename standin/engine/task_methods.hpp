// TaskService as far as the engine keeps it: the receipts of its operation log.
#pragma once

#include <memory>

#include "standin/engine/method_table.hpp"
#include "standin/engine/operation_log.hpp"

namespace wendle::standin {

// Adds GetOperation, which answers every lookup with a receipt (OPERATION_UNKNOWN for a request id
// it cannot place), never with an error.
void add_task_methods(MethodTable& table, std::shared_ptr<OperationLog> operations);

}  // namespace wendle::standin
