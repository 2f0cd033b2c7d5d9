#include "editor/calls/byte_chunk.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "protocol/message_reader.hpp"
#include "protocol/received_slices.hpp"

namespace wendle::editor::calls {
namespace {

namespace v2 = protocol::v2;

// Record keys: the field number shifted by three, or'ed with the wire type.
constexpr std::uint64_t kDataPartKey = (2 << 3) | 2;  // the chunk's data part, length-delimited
constexpr std::uint64_t kOffsetKey = (1 << 3) | 0;    // the piece's offset, a varint
constexpr std::uint64_t kContentKey = (2 << 3) | 2;   // the piece's content, length-delimited

// The runs of the next `count` bytes, moving past them; the caller has checked that they remain.
std::vector<PieceBytes::Run> take_runs(protocol::MessageReader& reader, std::size_t count) {
  std::vector<PieceBytes::Run> runs;
  while (count > 0) {
    const auto here = reader.contiguous();
    const std::size_t taken = std::min(count, here.size());
    runs.push_back(here.first(taken));
    reader.advance(taken);
    count -= taken;
  }
  return runs;
}

// The data piece of a message in the form the sidecar sends: one record, the data part, whose
// bytes hold at most one offset and one content, in either order, and nothing else. None for any
// other form; `slices` are then left as they were.
std::optional<ChunkPiece> read_plain_piece(protocol::ReceivedSlices& slices) {
  auto reader = slices.reader();
  std::uint64_t key = 0;
  std::uint64_t length = 0;
  if (!reader.read_varint(key) || key != kDataPartKey) return std::nullopt;
  if (!reader.read_varint(length) || length != reader.remaining()) return std::nullopt;
  std::optional<std::uint64_t> offset;
  std::optional<std::vector<PieceBytes::Run>> content;
  while (reader.remaining() > 0) {
    if (!reader.read_varint(key)) return std::nullopt;
    if (key == kOffsetKey && !offset) {
      std::uint64_t value = 0;
      if (!reader.read_varint(value)) return std::nullopt;
      offset = value;
    } else if (key == kContentKey && !content) {
      if (!reader.read_varint(length) || length > reader.remaining()) return std::nullopt;
      content = take_runs(reader, static_cast<std::size_t>(length));
    } else {
      return std::nullopt;
    }
  }
  std::vector<PieceBytes::Run> runs =
      content ? std::move(*content) : std::vector<PieceBytes::Run>{};
  return ChunkPiece{offset.value_or(0), PieceBytes{std::move(slices), std::move(runs)}};
}

auto& parts_of(v2::ResourceChunk& chunk) { return chunk.chunk; }
auto& parts_of(v2::ArtifactChunk& chunk) { return chunk.part; }

// The whole message as the message code decodes it, its data content copied once more into the
// piece.
template <class Chunk>
std::expected<ByteChunk<Chunk>, CallStatus> decode_whole(const protocol::ReceivedSlices& slices) {
  auto reader = slices.reader();
  auto message = Chunk::decode(reader);
  if (!message)
    return base::fail(CallStatus{grpc::StatusCode::INTERNAL, message.error().text(), {}});
  auto& parts = parts_of(*message);
  using Parts = std::remove_reference_t<decltype(parts)>;
  ByteChunk<Chunk> chunk;
  if (parts.index() == Parts::metadata) {
    chunk.part.template emplace<ByteChunk<Chunk>::kMetadata>(
        std::move(std::get<Parts::metadata>(parts)));
  } else if (parts.index() == Parts::data) {
    auto& data = std::get<Parts::data>(parts);
    chunk.part.template emplace<ByteChunk<Chunk>::kData>(
        ChunkPiece{data.offset, PieceBytes{std::move(data.content)}});
  }
  return chunk;
}

}  // namespace

template <class Chunk>
std::expected<ByteChunk<Chunk>, CallStatus> ByteChunk<Chunk>::from_buffer(
    const grpc::ByteBuffer& buffer) {
  auto slices = protocol::ReceivedSlices::from(buffer);
  if (!slices)
    return base::fail(CallStatus{grpc::StatusCode::INTERNAL, std::move(slices.error().code), {}});
  if (auto piece = read_plain_piece(*slices))
    return ByteChunk{Part{std::in_place_index<kData>, std::move(*piece)}};
  return decode_whole<Chunk>(*slices);
}

template struct ByteChunk<v2::ResourceChunk>;
template struct ByteChunk<v2::ArtifactChunk>;

}  // namespace wendle::editor::calls
