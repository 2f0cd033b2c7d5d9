// Resource bytes from the sidecar (fonts, images, previews, page outputs, layer and annotation
// views, merge thumbnails, extracted files), read from a stream of ResourceChunk messages under
// the checks of the shared byte-stream collector. Only a stream that passes them gives bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "editor/calls/call_runner.hpp"
#include "editor/sidecar/byte_stream_collector.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// The identity that a ReadResource request asks for.
[[nodiscard]] ByteStreamIdentity identity_of(const protocol::v2::ResourceRequest& request);

// Reads an opened ReadResource stream by collect_byte_stream. Blocks; worker threads only.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> collect_resource_stream(
    calls::ReplyStream<calls::ByteChunk<protocol::v2::ResourceChunk>> stream,
    ByteStreamIdentity identity, const SidecarClient& client);

// ResourceService.ReadResource for a request a route built, with the route's deadline: its
// preparation error ("sidecar_instance_changed"), the error code of a failed call, or what
// collect_resource_stream makes of the stream. Blocks; worker threads only.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> read_resource_for_route(
    const SidecarClient& client, protocol::v2::ResourceRequest request,
    std::chrono::nanoseconds deadline);

enum class AssetKind { font, image };

// The whole file of a library font or image (the caller has checked the asset id): no snapshot,
// from offset 0 to the end. "sidecar_instance_changed" before anything is built when the
// client's sidecar is no longer current; otherwise as read_resource_for_route.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> read_resource_bytes(
    const SidecarClient& client, AssetKind kind, std::string asset_id,
    std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::sidecar
