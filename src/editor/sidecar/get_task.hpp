// TaskService.GetTask: where a task stands now.
#pragma once

#include <chrono>

#include "base/result.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// The task's snapshot as the sidecar holds it, for a client whose sidecar is still the current
// one ("sidecar_instance_changed" otherwise, before or after the call); a failed call as its error
// code; "sidecar_task_identity_invalid" for a snapshot of another task id, or of another session
// when it names one. Blocks for the call; worker threads only.
[[nodiscard]] base::Result<protocol::v2::TaskSnapshot> get_task(const SidecarClient& client,
                                                                protocol::v2::TaskRef task,
                                                                std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::sidecar
