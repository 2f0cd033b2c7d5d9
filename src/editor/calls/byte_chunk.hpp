// One message of the sidecar's byte streams (ReadResource's ResourceChunk, ReadArtifact's
// ArtifactChunk), read so that the bytes of a data piece are not copied on the way in. A data
// message in the form the sidecar sends, the data part alone with its offset and its content, is
// read in place, and the content stays in the received slices (PieceBytes). Every other message
// (the metadata, one with neither part, a data part with other or repeated fields, anything
// malformed) is decoded whole by the message code, so that each message means exactly what the
// message code makes of it.
#pragma once

#include <grpcpp/support/byte_buffer.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <variant>

#include "editor/calls/call_status.hpp"
#include "editor/calls/piece_bytes.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::calls {

// A data piece: where its content lies in the whole object, and the content.
struct ChunkPiece {
  std::uint64_t offset = 0;
  PieceBytes content;
};

template <class Chunk>
struct ChunkMetadataOf;
template <>
struct ChunkMetadataOf<protocol::v2::ResourceChunk> {
  using type = protocol::v2::ResourceMetadata;
};
template <>
struct ChunkMetadataOf<protocol::v2::ArtifactChunk> {
  using type = protocol::v2::ArtifactMetadata;
};

template <class Chunk>
struct ByteChunk {
  using Metadata = typename ChunkMetadataOf<Chunk>::type;
  // Numbered as the message's own parts: neither (0), the metadata (1), a data piece (2).
  using Part = std::variant<std::monostate, Metadata, ChunkPiece>;
  static constexpr std::size_t kMetadata = 1;
  static constexpr std::size_t kData = 2;

  Part part;

  // One received message; one that does not decode fails with INTERNAL and the decoder's text,
  // as every reply does (decode_message). Defined for the two chunk types in byte_chunk.cpp.
  [[nodiscard]] static std::expected<ByteChunk, CallStatus> from_buffer(
      const grpc::ByteBuffer& buffer);
};

}  // namespace wendle::editor::calls
