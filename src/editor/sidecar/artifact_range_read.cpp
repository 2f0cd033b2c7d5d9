/*
 * Opens a ReadArtifact stream for the request and leaves reading and checking it to the shared
 * collector, which compares it with an identity taken from the same request.
 */
#include "editor/sidecar/artifact_range_read.hpp"

#include <optional>
#include <utility>

#include "editor/calls/stream_calls.hpp"
#include "editor/sidecar/byte_stream_collector.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"

namespace wendle::editor::sidecar {

base::Result<std::vector<std::uint8_t>> read_artifact_for_route(
    const SidecarClient& client, protocol::v2::ReadArtifactRequest request,
    std::chrono::nanoseconds deadline) {
  // Copied out before the request is moved into the prepared call; built after that line, it would
  // read moved-from fields.
  const ByteStreamIdentity identity{request.snapshot, request.offset, request.length, std::nullopt};
  auto call = prepare_sidecar_call(client, std::move(request), deadline);
  if (!call) return base::fail(call.error());
  auto stream = calls::read_artifact(client.channel, *call);
  if (!stream) return base::fail(failed_call_error(client, stream.error(), std::nullopt));
  return collect_byte_stream(std::move(*stream), identity, client);
}

}  // namespace wendle::editor::sidecar
