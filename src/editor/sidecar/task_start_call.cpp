#include "editor/sidecar/task_start_call.hpp"

#include <utility>

#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/get_task.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;

// The snapshot of the task that the lost start made, when the operation log names one (an empty
// task id included); none when the lookup failed or its receipt names no task.
[[nodiscard]] base::Result<std::optional<v2::TaskSnapshot>> recover_started_task(
    const SidecarClient& client, const OperationRef& operation) {
  auto receipt = look_up_operation(client, operation);
  if (!receipt) return base::fail(receipt.error());
  if (!*receipt || !(*receipt)->task_id) return std::optional<v2::TaskSnapshot>{};
  // The receipt's state, error and revision are not looked at: the watch checks the snapshot.
  v2::TaskRef task{operation.session_id, std::move(*(*receipt)->task_id)};
  auto snapshot = get_task(client, std::move(task), kOperationLookupDeadline);
  if (!snapshot) return base::fail(snapshot.error());
  return std::optional<v2::TaskSnapshot>{std::move(*snapshot)};
}

}  // namespace

base::Result<v2::TaskSnapshot> finish_task_start_call(
    const SidecarClient& client, std::expected<v2::TaskSnapshot, calls::CallStatus> outcome,
    const std::optional<OperationRef>& operation) {
  if (!outcome && operation && is_recoverable_failure(outcome.error())) {
    auto recovered = recover_started_task(client, *operation);
    if (!recovered) return base::fail(recovered.error());
    if (*recovered) return std::move(**recovered);
  }
  // An answered start, or the failure report: for a recoverable failure a second, fresh lookup.
  return finish_call(std::move(outcome), operation, client);
}

}  // namespace wendle::editor::sidecar
