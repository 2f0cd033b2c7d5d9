// EditingService.Commit, the engine's changing call: it makes a new artifact revision of the
// session and keeps a receipt of the operation under its request id, so that a client whose reply
// was lost can look the operation up and send the same request again. A repeated request is not
// carried out twice: it waits for the first to end and gets its answer.
#pragma once

#include <memory>

#include "base/worker_pool.hpp"
#include "standin/engine/method_table.hpp"
#include "standin/engine/operation_log.hpp"
#include "standin/engine/session_store.hpp"

namespace wendle::standin {

// The key under which commits are logged.
inline constexpr const char* kCommitMethodKey = "EditingService.Commit";

// `background` runs the rest of an operation whose reply was lost while it still ran.
void add_commit_method(MethodTable& table, std::shared_ptr<SessionStore> sessions,
                       std::shared_ptr<OperationLog> operations, base::WorkerPool& background);

}  // namespace wendle::standin
