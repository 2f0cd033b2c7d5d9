// A byte stream's message read with its data left in the received slices means exactly what the
// message code makes of the same bytes, in the sidecar's own form (read in place) and in every
// other (decoded whole), however gRPC has cut the message into slices.
#include "editor/calls/byte_chunk.hpp"

#include <grpcpp/support/slice.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/message_reader.hpp"

namespace wendle::editor::calls {
namespace {

namespace v2 = protocol::v2;
using Bytes = std::vector<std::uint8_t>;

// Writes seven bits per byte, lowest group first, with the high bit set on each byte that has
// another after it. 262144 becomes 80 80 10 in hex, and zero still yields one byte.
void put_varint(Bytes& out, std::uint64_t value) {
  while (value >= 0x80) {
    // The cast keeps the low eight bits only, so the higher groups drop out here and are written
    // by later rounds.
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// The field number sits above three wire type bits, which stay zero for a varint: field 1 with
// value 5 is 08 05.
Bytes varint_record(std::uint32_t field, std::uint64_t value) {
  Bytes out;
  put_varint(out, field << 3);
  put_varint(out, value);
  return out;
}

// Wire type 2 puts the payload's length between key and payload, so {1, 2} under field 2 becomes
// 12 02 01 02. Calls nest: the result of one can be the payload of another, which is how a part
// comes to hold its own fields.
Bytes delimited_record(std::uint32_t field, const Bytes& payload) {
  Bytes out;
  put_varint(out, (field << 3) | 2);
  put_varint(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A length-delimited record whose key is written in two bytes, as a varint may be.
Bytes long_key_record(std::uint32_t field, const Bytes& payload) {
  // Field 2 gives 92 00, the same key as the plain 12. The field must be below 16, or its shifted
  // number no longer fits the seven bits of the first byte.
  Bytes out{static_cast<std::uint8_t>((field << 3) | 2 | 0x80), 0x00};
  put_varint(out, payload.size());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// Adds no framing of its own. Inside a delimited_record call the parts become fields of one
// payload; outside it they are records side by side at the top level of the message.
Bytes concatenated(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The bytes run 3, 10, 17 and so on, repeating only after 256, so content read from a place a few
// bytes off does not compare equal.
Bytes content_of(std::size_t size) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return out;
}

// What a message says, in one form for both readers: the failure's text, or the part's number,
// the metadata's total length, and a piece's offset and bytes.
struct Meaning {
  // When set, the other members keep their defaults, so two failures are equal only if their texts
  // are.
  std::optional<std::string> failure;
  std::size_t part = 0;
  std::uint64_t total_length = 0;
  std::uint64_t offset = 0;
  Bytes content;

  bool operator==(const Meaning&) const = default;
};

// Lets a failed expectation print readable values. Content appears by length only, so two meanings
// that differ just in their bytes print alike.
std::ostream& operator<<(std::ostream& out, const Meaning& meaning) {
  if (meaning.failure) return out << "failure " << *meaning.failure;
  return out << "part " << meaning.part << ", total " << meaning.total_length << ", offset "
             << meaning.offset << ", " << meaning.content.size() << " bytes";
}

// The two messages name their variant member differently; these overloads let the templates below
// treat both the same way.
auto& parts_of(v2::ResourceChunk& chunk) { return chunk.chunk; }
auto& parts_of(v2::ArtifactChunk& chunk) { return chunk.part; }

// Supplies the expected value: it decodes the bytes from one contiguous span, with no slices
// involved.
template <class Chunk>
Meaning as_the_message_code_reads(const Bytes& bytes) {
  protocol::MessageReader reader{std::span{bytes}};
  auto message = Chunk::decode(reader);
  if (!message) return {.failure = message.error().text()};
  auto& parts = parts_of(*message);
  using Parts = std::remove_reference_t<decltype(parts)>;
  Meaning meaning{.part = parts.index()};
  if (parts.index() == Parts::metadata)
    meaning.total_length = std::get<Parts::metadata>(parts).total_length;
  if (parts.index() == Parts::data) {
    meaning.offset = std::get<Parts::data>(parts).offset;
    meaning.content = std::get<Parts::data>(parts).content;
  }
  return meaning;
}

// The message received as slices that end at each of `cuts`.
template <class Chunk>
Meaning as_received(const Bytes& bytes, const std::vector<std::size_t>& cuts) {
  // The cuts must ascend and stay within the message, since each length is a difference of
  // neighbours. Five bytes cut at 1 and 2 give slices of 1, 1 and 3 bytes.
  std::vector<grpc::Slice> slices;
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    slices.emplace_back(bytes.data() + from, cut - from);
    from = cut;
  }
  // The rest of the message after the last cut. With no cuts this is the whole message, and for an
  // empty message it is a single empty slice.
  slices.emplace_back(bytes.data() + from, bytes.size() - from);
  const grpc::ByteBuffer buffer(slices.data(), slices.size());
  auto chunk = ByteChunk<Chunk>::from_buffer(buffer);
  if (!chunk) return {.failure = chunk.error().message};
  // Compared with the index in the message code's own variant, so both variants must keep their
  // alternatives in the same order.
  Meaning meaning{.part = chunk->part.index()};
  if (chunk->part.index() == ByteChunk<Chunk>::kMetadata)
    meaning.total_length = std::get<ByteChunk<Chunk>::kMetadata>(chunk->part).total_length;
  if (chunk->part.index() == ByteChunk<Chunk>::kData) {
    const auto& piece = std::get<ByteChunk<Chunk>::kData>(chunk->part);
    meaning.offset = piece.offset;
    // copy_to gets a bare pointer, so the room has to be there before the call.
    meaning.content.resize(piece.content.size());
    piece.content.copy_to(meaning.content.data());
    // An empty run would leave the copied content unchanged, so the comparison of meanings could
    // not reveal it; hence the separate check.
    for (const auto run : piece.content.runs()) EXPECT_FALSE(run.empty());
  }
  return meaning;
}

// Cuts of the message: none, after every byte, every few bytes, and (for short messages) at each
// single place.
std::vector<std::vector<std::size_t>> cuts_of(std::size_t size) {
  // Starts with one empty list of cuts, not with no lists: that entry is the uncut message.
  std::vector<std::vector<std::size_t>> all{{}};
  for (const std::size_t step : {1, 3, 16384}) {
    std::vector<std::size_t> cuts;
    // The cap bounds the number of slices for large messages. One of 262156 bytes is cut after
    // each of its first 100000 bytes, and the remainder arrives as one slice.
    for (std::size_t at = step; at < size && cuts.size() < 100000; at += step) cuts.push_back(at);
    all.push_back(std::move(cuts));
  }
  // One list per inner position makes the total work grow with the square of the size, so this is
  // kept to messages under 64 bytes.
  if (size < 64) {
    for (std::size_t at = 1; at < size; ++at) all.push_back({at});
  }
  return all;
}

template <class Chunk>
void expect_read_as_the_message_code_reads(const char* name, const Bytes& bytes,
                                           std::optional<std::size_t> part = std::nullopt) {
  SCOPED_TRACE(name);
  const Meaning expected = as_the_message_code_reads<Chunk>(bytes);
  // Two readers failing alike would also compare equal. Naming the part makes sure the message was
  // really read as the intended one.
  if (part) {
    EXPECT_EQ(expected.part, *part);
  }
  for (const auto& cuts : cuts_of(bytes.size())) {
    EXPECT_EQ(as_received<Chunk>(bytes, cuts), expected) << cuts.size() << " cuts";
  }
}

TEST(ByteChunk, ReadsEveryFormAsTheMessageCodeDoes) {
  // A length of 1000 takes two bytes, e8 07, so some cuts fall inside a length as well as inside
  // the content.
  const Bytes content = content_of(1000);
  const Bytes offset = varint_record(1, 262144);
  const Bytes data = delimited_record(2, content);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // No case states its result, as the message code supplies it. The malformed ones are spelled out
  // in bytes: 12 10 08 01 announces a data part of 16 bytes and brings two, and 08 ff ends while
  // its varint still promises another byte.
  const std::vector<Case> cases{
      // The sidecar's own form and its variants, read in place.
      {"offset then content", delimited_record(2, concatenated({offset, data}))},
      {"content then offset", delimited_record(2, concatenated({data, offset}))},
      {"content alone", delimited_record(2, data)},
      {"offset alone", delimited_record(2, offset)},
      {"empty content", delimited_record(2, concatenated({offset, delimited_record(2, {})}))},
      {"empty data part", delimited_record(2, {})},
      {"offset of ten bytes", delimited_record(2, concatenated({varint_record(1, ~0ull), data}))},
      {"a key of two bytes", long_key_record(2, data)},
      // Every other form, decoded whole.
      {"content twice",
       delimited_record(2, concatenated({offset, data, delimited_record(2, {1, 2})}))},
      {"offset twice", delimited_record(2, concatenated({offset, data, varint_record(1, 5)}))},
      {"an unknown field", delimited_record(2, concatenated({offset, varint_record(7, 1), data}))},
      {"two data parts", concatenated({delimited_record(2, offset), delimited_record(2, data)})},
      {"data, then something after",
       concatenated({delimited_record(2, data), varint_record(9, 1)})},
      {"metadata", delimited_record(1, varint_record(2, 4096))},
      {"metadata, then data", concatenated({delimited_record(1, varint_record(2, 4096)),
                                            delimited_record(2, concatenated({offset, data}))})},
      {"data, then metadata", concatenated({delimited_record(2, concatenated({offset, data})),
                                            delimited_record(1, varint_record(2, 4096))})},
      {"neither part", {}},
      // Malformed: both fail alike.
      {"content as a varint", delimited_record(2, varint_record(2, 5))},
      {"content past the end", delimited_record(2, Bytes{0x12, 0x7f, 1, 2, 3})},
      {"data part past the end", Bytes{0x12, 0x10, 0x08, 0x01}},
      {"a cut varint", delimited_record(2, Bytes{0x08, 0xff})},
      {"a varint of eleven bytes", delimited_record(2, Bytes{0x08, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                             0xff, 0xff, 0xff, 0xff, 0x01})},
  };
  for (const auto& [name, bytes] : cases) {
    expect_read_as_the_message_code_reads<v2::ArtifactChunk>(name, bytes);
    expect_read_as_the_message_code_reads<v2::ResourceChunk>(name, bytes);
  }
}

TEST(ByteChunk, APieceOfAQuarterMebibyteIsReadInPlaceAcrossSlices) {
  const Bytes content = content_of(262144);
  // Comes to 262156 bytes: 4 for the outer key and length, 4 for the offset record, 4 for the
  // content's key and length, then the content.
  const Bytes bytes =
      delimited_record(2, concatenated({varint_record(1, 524288), delimited_record(2, content)}));
  expect_read_as_the_message_code_reads<v2::ArtifactChunk>("quarter mebibyte", bytes,
                                                           ByteChunk<v2::ArtifactChunk>::kData);
  std::vector<grpc::Slice> slices;
  // Sixteen full slices and a last one of 12 bytes. The content starts at byte 12 of the first and
  // reaches the end of the last, so all 17 slices hold some of it, which the count of runs below
  // relies on.
  for (std::size_t at = 0; at < bytes.size(); at += 16384)
    slices.emplace_back(bytes.data() + at, std::min<std::size_t>(16384, bytes.size() - at));
  // The buffer is a temporary that ends with this statement, while the chunk's runs are still read
  // after it.
  auto chunk =
      ByteChunk<v2::ArtifactChunk>::from_buffer(grpc::ByteBuffer(slices.data(), slices.size()));
  ASSERT_TRUE(chunk);
  const auto& piece = std::get<ByteChunk<v2::ArtifactChunk>::kData>(chunk->part);
  // Not copied: one run per slice the content lies in, pointing into the slices.
  EXPECT_EQ(piece.content.runs().size(), slices.size());
  EXPECT_EQ(piece.content.size(), content.size());
}

}  // namespace
}  // namespace wendle::editor::calls
