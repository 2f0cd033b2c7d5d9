// Completing the call that starts a long-running task. A start whose reply was lost in transport
// may still have started the task, so the sidecar's operation log is asked which task the request
// started and that task's snapshot takes the place of the lost reply. The start itself is never
// sent again, and nothing is cancelled.
#pragma once

#include <expected>
#include <optional>

#include "base/result.hpp"
#include "editor/calls/call_status.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// The snapshot to go on with: the start's reply; or, for a start that failed recoverably (a
// reference, one of the five recoverable codes, no usable detail) and whose receipt names a task,
// that task's GetTask snapshot (or GetTask's error code, "sidecar_task_identity_invalid" for a
// snapshot of another task). Otherwise the failure as for any changing call: the status's error
// code, or after a fresh lookup the receipt's own error or
// "sidecar_operation_response_lost:reason_code=<code>:request_id=<id>:outcome=<word>:rpc_status=
// <n>". At most two sidecar calls, one after the other, 3 s each; "sidecar_instance_changed" when
// the client's sidecar stopped being current. Blocks for them; worker threads only.
[[nodiscard]] base::Result<protocol::v2::TaskSnapshot> finish_task_start_call(
    const SidecarClient& client,
    std::expected<protocol::v2::TaskSnapshot, calls::CallStatus> outcome,
    const std::optional<protocol::v2::OperationRef>& operation);

}  // namespace wendle::editor::sidecar
