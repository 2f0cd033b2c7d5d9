// A byte range of one document revision, held whole in memory for a route's reply: the
// ReadArtifact stream read under the checks of the shared byte-stream collector.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// ArtifactService.ReadArtifact for `request` with the route's deadline: the preparation error
// ("sidecar_instance_changed"), the error code of a failed call, or what collect_byte_stream makes
// of the stream, which must name the request's snapshot, offset and (at most) length, and without
// a length every byte from the offset to the end. Blocks; worker threads only.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> read_artifact_for_route(
    const SidecarClient& client, protocol::v2::ReadArtifactRequest request,
    std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::sidecar
