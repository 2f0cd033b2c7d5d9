// Decoding from a received gRPC buffer, however it is cut into slices, gives what decoding the
// same bytes from one span gives: the same message, or the same error.
#include "protocol/received_slices.hpp"

#include <grpcpp/support/byte_buffer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/messages/all.hpp"
#include "wire_bytes.hpp"

namespace {

namespace v2 = wendle::protocol::v2;
using wendle::protocol::MessageReader;
using wendle::protocol::ReceivedSlices;

// A task snapshot with strings (some not ASCII), nested messages, packed numbers, a oneof and a
// map inside, so that every kind of value meets a slice boundary somewhere.
v2::TaskSnapshot rich_snapshot() {
  using Diagnostic = v2::ErrorDiagnostic::Value;
  using Result = v2::EditorAgentChatResultChoice::Value;
  // The values are chosen for their encoded lengths. The text is 302 bytes long, so its length
  // prefix takes two bytes; the page numbers 1, 300 and 70000 take one, two and three; the
  // sequence takes six. A cut can therefore fall inside a number or a length, and inside a
  // multi-byte UTF-8 character.
  v2::TaskSnapshot snapshot{
      .instance_id = "instance-\xE4\xB8\xAD\xE6\x96\x87",
      .snapshot = v2::SnapshotRef{.session_id = "s-1", .artifact_revision_id = "rev-2"},
      .task_id = "task",
      .sequence = 1234567890123,
      .state = 2,
      .text = std::string(300, 'x') + "\xC3\xA9",
      .outputs = {{.output_id = "o", .kind = "pdf"}, {.digest = std::string(64, 'a')}},
      .error =
          v2::ErrorDetail{
              .reason_code = "r",
              .operation_index = 0,
              .affected_page_numbers = {1, 300, 70000},
              .numeric_details = {{.name = "n", .value = Diagnostic{std::in_place_index<1>, -5}},
                                  {.name = "d", .value = Diagnostic{std::in_place_index<2>, 2.5}}}},
      .progress = v2::TaskProgress{.stage = "render", .fraction = 0.25},
      .agent_result = v2::EditorAgentChatResultChoice{.value = Result{std::in_place_index<1>}},
      .request_id = "q",
  };
  return snapshot;
}

// Cuts are the end offsets of all slices but the last, so n cuts give n + 1 slices: ten bytes cut
// at {3, 7} become 0-3, 3-7 and 7-10. They must ascend and stay within the size, or the unsigned
// subtractions wrap round.
std::expected<v2::TaskSnapshot, wendle::protocol::MessageDecodeError> decode_slices(
    const std::vector<std::uint8_t>& bytes, const std::vector<std::size_t>& cuts) {
  std::vector<grpc::Slice> slices;
  std::size_t start = 0;
  for (const std::size_t cut : cuts) {
    slices.emplace_back(bytes.data() + start, cut - start);
    start = cut;
  }
  // The rest after the last cut; empty when that cut is the size itself.
  slices.emplace_back(bytes.data() + start, bytes.size() - start);
  const grpc::ByteBuffer buffer{slices.data(), slices.size()};
  auto received = ReceivedSlices::from(buffer);
  EXPECT_TRUE(received.has_value());
  // The total must be that of all slices together, before any decoding starts.
  EXPECT_EQ(received->size(), bytes.size());
  // The received slices stay in scope until decode has returned.
  MessageReader reader = received->reader();
  return v2::TaskSnapshot::decode(reader);
}

TEST(ReceivedSlices, DecodeAtEverySliceBoundaryAsFromOneSpan) {
  const auto bytes = rich_snapshot().encode_to_bytes();
  MessageReader whole{bytes};
  const auto expected = v2::TaskSnapshot::decode(whole);
  ASSERT_TRUE(expected.has_value());
  // Ties the reference to the message first built, so that the comparisons below cannot agree on a
  // shared wrong result.
  ASSERT_EQ(*expected, rich_snapshot());
  // Both ends are included: a cut at 0 gives an empty first slice, a cut at the size an empty last
  // one.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    const auto decoded = decode_slices(bytes, {cut});
    ASSERT_TRUE(decoded.has_value()) << "cut at " << cut << ": " << decoded.error().text();
    EXPECT_EQ(*decoded, *expected) << "cut at " << cut;
  }
  std::vector<std::size_t> every_byte;
  // Runs from 1 to size - 1, which leaves one byte in each slice and no empty slice.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) every_byte.push_back(cut);
  const auto one_byte_slices = decode_slices(bytes, every_byte);
  ASSERT_TRUE(one_byte_slices.has_value());
  EXPECT_EQ(*one_byte_slices, *expected);
}

TEST(ReceivedSlices, FailWithTheSameErrorAsOneSpan) {
  auto bytes = rich_snapshot().encode_to_bytes();
  bytes.pop_back();  // the last record now ends early
  MessageReader whole{bytes};
  const auto expected = v2::TaskSnapshot::decode(whole);
  // Makes sure there is an error to compare with before it is read below.
  ASSERT_FALSE(expected.has_value());
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    const auto decoded = decode_slices(bytes, {cut});
    ASSERT_FALSE(decoded.has_value()) << "cut at " << cut;
    // The errors are compared whole, so nothing they hold may depend on where the cut fell.
    EXPECT_EQ(decoded.error(), expected.error()) << "cut at " << cut;
  }
}

}  // namespace
