// The whole document of one session revision, read from ArtifactService.ReadArtifact piece by
// piece, each piece checked before it is handed over, for writers that put the document straight
// into a file and never hold it whole (it draws nothing from the client's byte budget). The
// writer hashes the pieces where it writes them and holds the result against expected_sha256().
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "editor/calls/byte_chunk.hpp"
#include "editor/calls/call_runner.hpp"
#include "editor/calls/piece_bytes.hpp"
#include "editor/sidecar/fetch_checked_session.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// One checked piece: it starts where the previous one ended (the first at 0) and holds 1 to
// 262,144 bytes, none past the end of the document; they are still in the memory they were
// received in.
struct ArtifactPiece {
  std::uint64_t offset = 0;
  calls::PieceBytes content;
};

// Move-only; one reader. Dropping it cancels the call.
class ArtifactStream {
 public:
  // Sends ReadArtifact for the whole of `snapshot` (offset 0, no length) with `deadline` and
  // reads up to its metadata, which must carry a snapshot naming exactly `snapshot`, offset 0 and
  // the whole document (length equal to total_length, 1 to 536,870,912 bytes); its digest text is
  // kept as announced. Errors: "sidecar_instance_changed" (before the call or at any message), the
  // error code of a failed call or stream, "sidecar_bytes_sequence_invalid" (a message with
  // neither part), "sidecar_bytes_metadata_missing" (a piece or the end before the metadata),
  // "sidecar_bytes_identity_mismatch". Blocks; worker threads only.
  [[nodiscard]] static base::Result<ArtifactStream> open(const SidecarClient& client,
                                                         const SnapshotReference& snapshot,
                                                         std::chrono::nanoseconds deadline);

  // The size of the whole document, as the metadata announced it.
  [[nodiscard]] std::uint64_t total_length() const { return total_length_; }

  // The digest text as the metadata announced it, neither checked nor changed: the SHA-256 of all
  // the pieces must be exactly this in lower-case hexadecimal (matches_announced_digest).
  [[nodiscard]] const std::string& expected_sha256() const { return expected_sha256_; }

  // The next piece; none once the stream has ended with every byte received. Errors:
  // "sidecar_instance_changed", the error code of a failed stream,
  // "sidecar_bytes_sequence_invalid" (a message with neither part, a second metadata, a piece at
  // another offset than the bytes so far, empty, over 262,144 bytes or past the end),
  // "sidecar_bytes_incomplete". Call it no more after an error or the end. Blocks; worker threads
  // only.
  [[nodiscard]] base::Result<std::optional<ArtifactPiece>> next_piece();

 private:
  using Chunk = calls::ByteChunk<protocol::v2::ArtifactChunk>;

  ArtifactStream(SidecarClient client, calls::ReplyStream<Chunk> stream)
      : client_(std::move(client)), stream_(std::move(stream)) {}

  // The next message, checked for the instance; none at the stream's end.
  [[nodiscard]] base::Result<std::optional<Chunk>> next_chunk();
  [[nodiscard]] base::Result<std::optional<ArtifactPiece>> finish();

  SidecarClient client_;
  calls::ReplyStream<Chunk> stream_;
  std::uint64_t total_length_ = 0;
  std::uint64_t received_ = 0;
  std::string expected_sha256_;
};

// Whether `sha256`, the lower-case hexadecimal digest of every piece of `stream`, is what its
// metadata announced; "sidecar_bytes_digest_mismatch" if not.
[[nodiscard]] base::Result<> matches_announced_digest(const ArtifactStream& stream,
                                                      std::string_view sha256);

}  // namespace wendle::editor::sidecar
