// The one reader of the sidecar's byte streams (ReadArtifact and ReadResource) into the bytes of
// the range a request asked for. The stream is trusted in nothing: its metadata must describe what
// was asked for and fit the client's byte budget, the pieces must follow each other within the
// announced range, the stream must be complete, and a whole resource must match its SHA-256.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_budget.hpp"
#include "base/result.hpp"
#include "editor/calls/byte_chunk.hpp"
#include "editor/calls/call_runner.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// What the metadata of a byte stream must declare, taken from the request before it is sent.
struct ByteStreamIdentity {
  // A resource's metadata without a snapshot counts as two empty ids; a document's must carry one.
  std::optional<protocol::v2::SnapshotRef> snapshot;
  std::uint64_t offset = 0;
  // The request's length: a shorter range is accepted, a longer one is not. Without one the read
  // runs to the end of the resource, and the metadata must name exactly that range: a shorter one
  // would hand back a cut resource that no digest test covers.
  std::optional<std::uint64_t> length_limit;
  // The preview's candidate revision when a preview is read; absent for every other resource.
  std::optional<std::string> candidate_revision;
};

// Reads an opened stream to its end. The first failure ends the read and drops the stream (which
// cancels the call): "sidecar_instance_changed" (at any message), the error code of a failed
// stream, "sidecar_bytes_metadata_missing" (a piece or the end before any metadata),
// "sidecar_bytes_sequence_invalid" (a message with neither part, a second metadata, a piece out of
// order, empty, over 262,144 bytes or past the range), "sidecar_bytes_identity_mismatch" (see
// ByteStreamIdentity), and the failures of open_byte_stream and finish_byte_stream. No partial
// bytes are ever returned; the budget bytes are back when it returns. Blocks; worker threads only.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> collect_byte_stream(
    calls::ReplyStream<calls::ByteChunk<protocol::v2::ResourceChunk>> stream,
    const ByteStreamIdentity& identity, const SidecarClient& client);
[[nodiscard]] base::Result<std::vector<std::uint8_t>> collect_byte_stream(
    calls::ReplyStream<calls::ByteChunk<protocol::v2::ArtifactChunk>> stream,
    const ByteStreamIdentity& identity, const SidecarClient& client);

// Where the checks take a stream's messages from: the next message, none at the stream's end, or
// the failure that ends the read as it is.
template <class Chunk>
using ChunkSource = std::function<base::Result<std::optional<calls::ByteChunk<Chunk>>>()>;

// The checks of collect_byte_stream over the messages `next` gives, drawing on `budget`;
// collect_byte_stream is these over a call's stream, each message checked for the instance first.
[[nodiscard]] base::Result<std::vector<std::uint8_t>> check_byte_chunks(
    const ChunkSource<protocol::v2::ResourceChunk>& next, const ByteStreamIdentity& identity,
    const std::shared_ptr<base::ByteBudget>& budget);
[[nodiscard]] base::Result<std::vector<std::uint8_t>> check_byte_chunks(
    const ChunkSource<protocol::v2::ArtifactChunk>& next, const ByteStreamIdentity& identity,
    const std::shared_ptr<base::ByteBudget>& budget);

}  // namespace wendle::editor::sidecar
