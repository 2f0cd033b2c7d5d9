// Resource bytes from the sidecar (fonts, images, previews, page outputs, layer and annotation
// views, merge thumbnails, extracted files), read from a stream of ResourceChunk messages that is
// trusted in nothing: the metadata must describe what was asked for and fit the client's byte
// budget, the pieces must follow each other within the announced range, the stream must be
// complete, and a whole resource must match its SHA-256. Only then does the caller get bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "editor/grpc/call_runner.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// What the metadata of a resource stream must declare, taken from the request before it is
// sent. An absent snapshot counts as two empty ids on either side.
struct ByteStreamIdentity {
  std::optional<protocol::v2::SnapshotRef> snapshot;
  std::uint64_t offset = 0;
  // The request's length: a shorter range is accepted, a longer one is not. Without one the read
  // runs to the end of the resource, and the metadata must name exactly that range.
  std::optional<std::uint64_t> length_limit;
  // The preview's candidate revision when a preview is read; absent for every other resource.
  std::optional<std::string> candidate_revision;
};

// The identity that a ReadResource request asks for.
[[nodiscard]] ByteStreamIdentity identity_of(const protocol::v2::ResourceRequest& request);

// Reads an opened stream to its end into the bytes of the announced range. The first failure
// ends the read and drops the stream (which cancels the call): "sidecar_instance_changed" (at any
// message), the error code of a failed stream, "sidecar_bytes_metadata_missing" (a piece or the
// end before any metadata), "sidecar_bytes_sequence_invalid" (a message with neither part, a
// second metadata, a piece out of order, empty, over 262,144 bytes or past the range),
// "sidecar_bytes_identity_mismatch" (another snapshot, offset or candidate revision than asked
// for, more bytes than asked for, or, without a length, less than the rest of the resource), and
// the failures of open_byte_stream and finish_byte_stream. No partial bytes are ever returned;
// the budget bytes are back when it returns. Blocks; worker threads only.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> collect_resource_stream(
    calls::ReplyStream<protocol::v2::ResourceChunk> stream, ByteStreamIdentity identity,
    const SidecarClient& client);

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
