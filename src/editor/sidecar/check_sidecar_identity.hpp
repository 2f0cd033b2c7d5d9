// Who answers on a client's channel: the sidecar's own account of itself, checked against the
// instance the client was made for. The start of a sidecar and the health route ask alike.
#pragma once

#include <chrono>

#include "base/result.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// LifecycleService.GetInfo under `deadline`. The reply only while the client's sidecar is still
// the current one ("sidecar_instance_changed"), and only when it speaks protocol "2.0" over
// "grpc" in "kelvor.sidecar.v2", names the client's instance id byte for byte and is ready;
// otherwise "sidecar_health_identity_mismatch". The service version is not looked at. A failed
// call is its error code (finish_call). Blocks for the call; worker threads only.
[[nodiscard]] base::Result<protocol::v2::ServiceInfo> check_sidecar_identity(
    const SidecarClient& client, std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::sidecar
