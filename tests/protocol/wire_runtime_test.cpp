// The wire runtime below the generated code: varints, zigzag, the reader over pieces, the sinks,
// owned sub-messages and the invariant stop of oneof unions.
#include <grpcpp/support/byte_buffer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "protocol/grpc_send_sink.hpp"
#include "protocol/message_codec.hpp"
#include "protocol/message_reader.hpp"
#include "protocol/message_sink.hpp"
#include "protocol/messages/all.hpp"
#include "protocol/owned.hpp"
#include "protocol/varint.hpp"
#include "protocol/zigzag.hpp"
#include "wire_bytes.hpp"

namespace {

namespace v2 = wendle::protocol::v2;
namespace wire = wendle::protocol::wire;
using namespace wendle::protocol;
using wendle::protocol::testing::bytes_of;
using wendle::protocol::testing::hex_of;

// Checks the wire primitives against bytes written out as hex. Encoding tests write a value into a
// vector or a sink and compare the result as hex text; decoding tests turn the hex into bytes and
// let a MessageReader consume them, checking both the value and what remains. The same small
// PageRequest goes through a vector sink, a sink with too little room and the gRPC sink, so their
// results can be compared directly. The last two tests leave the bytes behind and look at equality
// of owned messages and at a deliberate process stop.
struct VarintCase {
  std::uint64_t value;
  const char* hex;
};

// The rows sit where the length changes: 127 is the last value of one byte and 16383 the last of
// two. Each byte carries seven bits, lowest group first, with the top bit set while more follow.
// So 300 = 2 * 128 + 44 becomes 44 | 0x80 = AC, then 02.
const VarintCase kVarintCases[] = {
    {0, "00"},
    {1, "01"},
    {127, "7F"},
    {128, "80 01"},
    {300, "AC 02"},
    {16383, "FF 7F"},
    {16384, "80 80 01"},
    {0xFFFFFFFFu, "FF FF FF FF 0F"},
    {0x100000000u, "80 80 80 80 10"},
    {std::uint64_t{1} << 63, "80 80 80 80 80 80 80 80 80 01"},
    {std::numeric_limits<std::uint64_t>::max(), "FF FF FF FF FF FF FF FF FF 01"},
};

TEST(Varint, EncodesSizesAndReadsBackEveryLength) {
  for (const auto& example : kVarintCases) {
    const auto expected = bytes_of(example.hex);
    // The buffer has exactly the computed size, so the end pointer returned by put_varint also
    // proves that varint_size and the encoder agree.
    std::vector<std::uint8_t> out(varint_size(example.value));
    EXPECT_EQ(put_varint(out.data(), example.value), out.data() + out.size()) << example.hex;
    EXPECT_EQ(hex_of(out), example.hex);
    MessageReader reader{expected};
    std::uint64_t read = 0;
    ASSERT_TRUE(reader.read_varint(read)) << example.hex;
    EXPECT_EQ(read, example.value);
    EXPECT_EQ(reader.remaining(), 0u);
  }
}

TEST(Varint, RefusesElevenBytesATenthByteAbove1AndABufferThatEndsInside) {
  // Nine bytes hold 63 bits, so a tenth can add only bit 63 and must not exceed 1. The rows are an
  // eleventh byte, a tenth byte of 2, an input whose last byte still announces another, and no
  // input at all.
  for (const char* hex :
       {"80 80 80 80 80 80 80 80 80 80 01", "80 80 80 80 80 80 80 80 80 02", "80 80", ""}) {
    const auto bytes = bytes_of(hex);
    MessageReader reader{bytes};
    std::uint64_t value = 0;
    EXPECT_FALSE(reader.read_varint(value)) << hex;
  }
}

TEST(Zigzag, MapsSmallMagnitudesOfEitherSignToSmallNumbers) {
  // A value n >= 0 maps to 2n and a negative one to -2n - 1, so the minimum of 32 bits lands on
  // the largest unsigned value, 0xFFFFFFFF, without overflow.
  EXPECT_EQ(zigzag_encode32(0), 0u);
  EXPECT_EQ(zigzag_encode32(-1), 1u);
  EXPECT_EQ(zigzag_encode32(1), 2u);
  EXPECT_EQ(zigzag_encode32(-2), 3u);
  EXPECT_EQ(zigzag_encode32(std::numeric_limits<std::int32_t>::max()), 0xFFFFFFFEu);
  EXPECT_EQ(zigzag_encode32(std::numeric_limits<std::int32_t>::min()), 0xFFFFFFFFu);
  EXPECT_EQ(zigzag_encode64(std::numeric_limits<std::int64_t>::min()),
            std::numeric_limits<std::uint64_t>::max());
  for (const std::int64_t value :
       {std::int64_t{0}, std::int64_t{-1}, std::int64_t{123456789012},
        std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_EQ(zigzag_decode64(zigzag_encode64(value)), value);
  }
  for (const std::int32_t value : {0, -1, 77, std::numeric_limits<std::int32_t>::min()}) {
    EXPECT_EQ(zigzag_decode32(zigzag_encode32(value)), value);
  }
}

// A varint, an 8-byte value, a 4-byte value and raw bytes, read from `pieces` in order.
void read_mixed(std::span<const MessageReader::Piece> pieces, const std::string& where) {
  // The 19 bytes are 2 for the varint, 8 and 4 for the fixed values, 4 for the tail and one left
  // over.
  MessageReader reader{pieces};
  EXPECT_EQ(reader.remaining(), 19u) << where;
  std::uint64_t varint = 0, fixed64 = 0;
  std::uint32_t fixed32 = 0;
  // A failed ASSERT leaves only this helper; the caller's loop goes on with the next split, which
  // is why each message names the split.
  ASSERT_TRUE(reader.read_varint(varint)) << where;
  ASSERT_TRUE(reader.read_fixed64(fixed64)) << where;
  ASSERT_TRUE(reader.read_fixed32(fixed32)) << where;
  std::uint8_t tail[4] = {};
  // By now 14 of the 19 bytes are consumed, so the four asked for are there; they may still lie in
  // different pieces.
  reader.copy_to(tail, 4);
  EXPECT_EQ(varint, 300u) << where;
  EXPECT_EQ(fixed64, 0x0807060504030201u) << where;
  EXPECT_EQ(fixed32, 0xDDCCBBAAu) << where;
  EXPECT_EQ(hex_of(tail), "61 62 63 64") << where;
  EXPECT_EQ(reader.remaining(), 1u) << where;
  // One byte is left, so an eight-byte read has to report failure.
  std::uint64_t too_much = 0;
  EXPECT_FALSE(reader.read_fixed64(too_much)) << where;
}

TEST(MessageReader, ReadsValuesThatCrossFromOnePieceToTheNext) {
  const auto bytes = bytes_of("AC 02 01 02 03 04 05 06 07 08 AA BB CC DD 61 62 63 64 FF");
  // With first and second running from 0 to 19 this covers 210 splits, so each value is cut at
  // each of its inner bytes.
  for (std::size_t first = 0; first <= bytes.size(); ++first) {
    for (std::size_t second = first; second <= bytes.size(); ++second) {
      // Three pieces, some of them empty.
      const MessageReader::Piece pieces[] = {{bytes.data(), first},
                                             {bytes.data() + first, second - first},
                                             {bytes.data() + second, bytes.size() - second}};
      read_mixed(pieces, "split at " + std::to_string(first) + " and " + std::to_string(second));
    }
  }
}

// A sink with little room.
class SmallSink final : public MessageSink {
 public:
  // The room is a fixed claim that extend does not enforce; a refusal must therefore come from the
  // encoder asking first.
  std::size_t remaining() const noexcept override { return 3; }
  std::span<std::uint8_t> extend(std::size_t count) override {
    // Growing may move the storage, so a span handed out earlier is no longer valid after the next
    // call.
    bytes.resize(bytes.size() + count);
    return {bytes.data() + bytes.size() - count, count};
  }
  std::vector<std::uint8_t> bytes;
};

TEST(MessageSinks, AppendToAVectorAndReportTooLittleRoomWithoutWriting) {
  const v2::PageRequest request{.snapshot = v2::SnapshotRef{.session_id = "s"}, .page = 2};
  // The byte already present must survive, which shows that the sink appends. After it come 0A 03,
  // field 1 with three bytes, holding 0A 01 73 for the session "s", and 10 02 for page 2.
  std::vector<std::uint8_t> bytes{0xEE};
  ByteVectorSink vector_sink{bytes};
  request.write_fields(vector_sink);
  EXPECT_EQ(hex_of(bytes), "EE 0A 03 0A 01 73 10 02");

  SmallSink small;
  const auto refused = request.encode_checked(small);
  ASSERT_FALSE(refused.has_value());
  // The whole encoded length, 7, is reported, not the point at which room ran out, and the sink
  // stays empty.
  EXPECT_EQ(refused.error(), (MessageEncodeError{.required = 7, .remaining = 3}));
  EXPECT_TRUE(small.bytes.empty());
}

TEST(MessageSinks, WriteARequestIntoGrpcSlicesAsOneByteBuffer) {
  const v2::PageRequest request{.snapshot = v2::SnapshotRef{.session_id = "s"}, .page = 2};
  GrpcSendSink sink;
  EXPECT_EQ(sink.remaining(), static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()));
  ASSERT_TRUE(request.encode_checked(sink).has_value());
  EXPECT_EQ(sink.remaining(),
            static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) - 7);
  const grpc::ByteBuffer buffer = sink.take_buffer();
  grpc::Slice slice;
  ASSERT_TRUE(buffer.DumpToSingleSlice(&slice).ok());
  EXPECT_EQ(hex_of(std::span{slice.begin(), slice.size()}), "0A 03 0A 01 73 10 02");
  // Taking the buffer leaves the sink empty.
  EXPECT_EQ(sink.size(), 0u);
}

TEST(OwnedMessages, CopyDeeplyAndCompareByContent) {
  Owned<v2::DtoVisibilityExpression2List> a{
      v2::DtoVisibilityExpression2List{.items = {v2::DtoVisibilityExpression{}}}};
  Owned<v2::DtoVisibilityExpression2List> b = a;
  EXPECT_EQ(a, b);
  // Clearing the copy's list must leave the original's one item alone; shared storage would fail
  // the next two checks.
  b->items.clear();
  EXPECT_NE(a, b);
  EXPECT_EQ(a->items.size(), 1u);
  // Holding nothing equals holding nothing, but differs from holding a default message: presence
  // is part of the comparison.
  EXPECT_EQ(Owned<v2::DtoVisibilityExpression2List>{}, Owned<v2::DtoVisibilityExpression2List>{});
  EXPECT_NE(Owned<v2::DtoVisibilityExpression2List>{},
            Owned<v2::DtoVisibilityExpression2List>{v2::DtoVisibilityExpression2List{}});
}

TEST(OneofUnions, StopOnAFieldNumberThatIsNotTheirs) {
  const auto bytes = bytes_of("08 01");
  // The statement runs in a child process, so the stop does not end the test program. The expected
  // text is matched as a pattern against the child's error output.
  EXPECT_DEATH(
      {
        v2::NullableNumber::Value value;
        MessageReader reader{bytes};
        (void)value.read_branch(7, WireType::varint, reader, 100);
      },
      "internal error: entered unreachable code: invalid Value tag: 7");
}

}  // namespace
