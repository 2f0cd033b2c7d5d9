/*
 * Reads a document as a checked sequence of messages: open() consumes the metadata, next_piece()
 * then yields data until the stream ends, and the writer compares its digest last. Both read
 * through next_chunk(), which maps stream errors and checks the sidecar instance. The count of
 * bytes received fixes where the next piece must start, and the announced total decides whether
 * the end came too early.
 */
#include "editor/sidecar/artifact_stream.hpp"

#include <variant>

#include "editor/calls/stream_calls.hpp"
#include "editor/sidecar/finish_call.hpp"
#include "editor/sidecar/prepare_sidecar_call.hpp"
#include "editor/sidecar/sidecar_byte_stream.hpp"
#include "editor/sidecar/sidecar_errors.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;
using Part = calls::ByteChunk<v2::ArtifactChunk>;

// The metadata of a whole-document read: this snapshot, from offset 0, every byte of a document
// of 1 to 536,870,912 bytes.
bool names_whole_document(const v2::ArtifactMetadata& metadata, const SnapshotReference& snapshot) {
  // The snapshot may be absent, so it is tested before its fields are read. Comparing the two
  // lengths refuses a partial range, such as length 10 of a total of 20 at offset 0.
  return metadata.snapshot && metadata.snapshot->session_id == snapshot.session_id &&
         metadata.snapshot->artifact_revision_id == snapshot.artifact_revision_id &&
         metadata.offset == 0 && metadata.length == metadata.total_length &&
         metadata.total_length >= 1 && metadata.total_length <= kMaxTransferBytes;
}

}  // namespace

base::Result<ArtifactStream> ArtifactStream::open(const SidecarClient& client,
                                                  const SnapshotReference& snapshot,
                                                  std::chrono::nanoseconds deadline) {
  v2::ReadArtifactRequest request;
  request.snapshot = v2::SnapshotRef{snapshot.session_id, snapshot.artifact_revision_id};
  auto call = prepare_sidecar_call(client, std::move(request), deadline);
  if (!call) return base::fail(call.error());
  auto stream = calls::read_artifact(client.channel, *call);
  if (!stream) return base::fail(failed_call_error(client, stream.error(), std::nullopt));

  // Built before the metadata is checked, so the first message gets the same checks as later ones
  // and each early return below drops the reader, which cancels the call.
  ArtifactStream reader{client, std::move(*stream)};
  auto first = reader.next_chunk();
  if (!first) return base::fail(first.error());
  if (!*first) return base::fail(kBytesMetadataMissing);
  switch ((*first)->part.index()) {
    case Part::kMetadata:
      break;
    case Part::kData:
      return base::fail(kBytesMetadataMissing);
    default:
      return base::fail(kBytesSequenceInvalid);
  }
  auto& metadata = std::get<Part::kMetadata>((*first)->part);
  if (!names_whole_document(metadata, snapshot)) return base::fail(kBytesIdentityMismatch);
  reader.total_length_ = metadata.total_length;
  reader.expected_sha256_ = std::move(metadata.sha256);
  return reader;
}

base::Result<std::optional<ArtifactPiece>> ArtifactStream::next_piece() {
  auto chunk = next_chunk();
  if (!chunk) return base::fail(chunk.error());
  if (!*chunk) return finish();
  if ((*chunk)->part.index() != Part::kData) return base::fail(kBytesSequenceInvalid);
  auto& data = std::get<Part::kData>((*chunk)->part);
  // Tested before the count advances, so it compares with the bytes already handed over. With
  // 262,144 of 300,000 bytes received, the piece must start at 262,144 and hold 1 to 37,856 bytes.
  if (!is_next_piece(received_, total_length_, data.offset, data.content.size()))
    return base::fail(kBytesSequenceInvalid);
  received_ += data.content.size();
  return ArtifactPiece{data.offset, std::move(data.content)};
}

base::Result<std::optional<ArtifactStream::Chunk>> ArtifactStream::next_chunk() {
  auto read = stream_.next();
  if (!read) return base::fail(failed_call_error(client_, read.error(), std::nullopt));
  if (!*read) return std::optional<Chunk>{};
  // Checked after the message has arrived, so one received once the sidecar has changed is dropped
  // instead of returned.
  if (auto current = check_sidecar_instance(client_); !current) return base::fail(current.error());
  return std::move(*read);
}

base::Result<std::optional<ArtifactPiece>> ArtifactStream::finish() {
  // A stream can end without an error and still be short: 100 bytes of an announced 200 fail here.
  if (received_ != total_length_) return base::fail(kBytesIncomplete);
  return std::optional<ArtifactPiece>{};
}

base::Result<> matches_announced_digest(const ArtifactStream& stream, std::string_view sha256) {
  if (sha256 != stream.expected_sha256()) return base::fail(kBytesDigestMismatch);
  return {};
}

}  // namespace wendle::editor::sidecar
