// How decoding treats repeated, unordered, unknown and nested records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/message_codec.hpp"
#include "protocol/messages/all.hpp"
#include "wire_bytes.hpp"

namespace {

namespace v2 = wendle::protocol::v2;
namespace wire = wendle::protocol::wire;
using wendle::protocol::DecodeErrorKind;
using wendle::protocol::testing::bytes_of;
using wendle::protocol::testing::hex_of;

// A failed decode is recorded without ending the test, and a default M is returned so that the
// caller's comparison still runs. An ASSERT macro could not stand here, because the function
// returns a value.
template <class M>
M decoded(const std::string& hex) {
  auto message = wire::decode<M>(bytes_of(hex));
  EXPECT_TRUE(message.has_value()) << hex << ": " << (message ? "" : message.error().text());
  return message ? *message : M{};
}

TEST(MessageDecoding, ReadsAnEmptyInputAsTheDefaultMessage) {
  EXPECT_EQ(decoded<v2::TaskEvent>(""), v2::TaskEvent{});
}

TEST(MessageDecoding, AppendsPackedRunsAndSingleRecordsInTheOrderRead) {
  // Key 12 is field 2 length-delimited and key 10 is field 2 as a varint, so a run of 1 and 2 is
  // followed by the single records 3 and 4. The parentheses keep the commas inside the braces from
  // splitting the macro's arguments.
  EXPECT_EQ(decoded<v2::PagesRequest>("12 02 01 02 10 03 10 04").pages,
            (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(decoded<v2::PagesRequest>("10 07 12 01 08").pages, (std::vector<std::uint32_t>{7, 8}));
  const std::string one = "00 00 00 00 00 00 F0 3F";
  const std::string two = "00 00 00 00 00 00 00 40";
  // 0A 10 opens a packed run of 16 bytes, which is two little-endian doubles; 09 is the same
  // field's key for one 64-bit value.
  const auto packed = decoded<v2::DtoEditorTableRowsList>("0A 10 " + one + " " + two);
  const auto singles = decoded<v2::DtoEditorTableRowsList>("09 " + one + " 09 " + two);
  const auto mixed = decoded<v2::DtoEditorTableRowsList>("09 " + one + " 0A 08 " + two);
  EXPECT_EQ(packed.items, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(singles, packed);
  EXPECT_EQ(mixed, packed);
}

TEST(MessageDecoding, AcceptsFieldsInAnyOrder) {
  // Key B9 01 is 185, field 23 as 64-bit, and B2 01 is 178, field 22 length-delimited, so the
  // higher field number comes first.
  EXPECT_EQ(decoded<v2::DtoWatermarkStyle>("B9 01 00 00 00 00 00 00 F0 3F B2 01 01 73"),
            (v2::DtoWatermarkStyle{.image_width = 1.0, .schema = "s"}));
}

TEST(MessageDecoding, KeepsTheLastValueOfARepeatedScalarAndMergesARepeatedMessage) {
  // The two 0A records hold different parts of the context, request_id first and the snapshot
  // second. Replacing the first by the second would lose "q".
  const auto request = decoded<v2::SourceDeletePrepareRequest>(
      "1A 01 61 1A 01 62 10 01 10 02 0A 03 0A 01 71 0A 05 12 03 0A 01 73");
  EXPECT_EQ(request.source_id, "b");
  EXPECT_EQ(request.page, 2u);
  const v2::OperationContext merged{.request_id = "q",
                                    .snapshot = v2::SnapshotRef{.session_id = "s"}};
  EXPECT_EQ(request.context, merged);
}

TEST(MessageDecoding, SkipsUnknownFieldsOfEveryWireTypeAndNeverWritesThemAgain) {
  // Field 99 as varint, 64-bit, length-delimited, 32-bit and a group (holding a nested group),
  // around the page.
  const std::string unknown =
      "98 06 96 01 "
      "99 06 01 02 03 04 05 06 07 08 "
      "9A 06 02 61 62 "
      "9D 06 01 02 03 04 "
      "9B 06 08 01 1B 10 02 1C 9C 06";
  // Skipping the group means matching its end keys: 1C closes the inner field 3 and 9C 06 the
  // outer field 99. Stopping at 1C would leave 9C 06 to be read as a record of the request.
  const auto request = decoded<v2::PageRequest>(unknown + " 10 05 " + unknown);
  EXPECT_EQ(request, v2::PageRequest{.page = 5});
  EXPECT_EQ(hex_of(request.encode_to_bytes()), "10 05");
  EXPECT_EQ(decoded<v2::DtoWatermarkRequestsCancel>(unknown), v2::DtoWatermarkRequestsCancel{});
}

TEST(MessageDecoding, KeepsTheLow32BitsOfAWideVarintAndReadsAnyNonZeroBoolAsTrue) {
  EXPECT_EQ(decoded<v2::PageRequest>("10 85 80 80 80 10").page, 5u);  // 2^32 + 5
  EXPECT_TRUE(decoded<v2::SourceDeleteCommitRequest>("18 02").confirmed);
  // Nine FF bytes and 01 make 64 set bits, whose low 32 read as an int32 are -1.
  EXPECT_EQ(decoded<v2::RpcStatus>("08 FF FF FF FF FF FF FF FF FF 01").code, -1);
}

TEST(MessageDecoding, ReadsSignedAndFloatingKinds) {
  // sint64 -2 (zigzag 3) and a double -1.5 as oneof branches, sint32 -3 (zigzag 5) as an optional.
  using Diagnostic = v2::ErrorDiagnostic::Value;
  EXPECT_EQ(decoded<v2::ErrorDiagnostic>("10 03").value,
            (Diagnostic{std::in_place_index<Diagnostic::integer_value>, -2}));
  EXPECT_EQ(decoded<v2::ErrorDiagnostic>("19 00 00 00 00 00 00 F8 BF").value,
            (Diagnostic{std::in_place_index<Diagnostic::number_value>, -1.5}));
  EXPECT_EQ(decoded<v2::DtoEditorTextPreviewOperation6>("30 05").stacking_order, -3);
}

TEST(MessageDecoding, KeepsTheLaterValueOfAMapKeyAndReadsAMissingKeyAsEmpty) {
  // The second entry for "a" has no value field, so its default false replaces the earlier true.
  // The third has a value but no key.
  const auto states = decoded<v2::DtoOptionalContentViewRequestStates>(
      "0A 05 0A 01 61 10 01 0A 03 0A 01 61 0A 02 10 01");
  EXPECT_EQ(states.items, (wire::Map<bool>{{"a", false}, {"", true}}));
  // Unknown fields inside an entry are skipped.
  EXPECT_EQ(decoded<v2::DtoOptionalContentViewRequestStates>("0A 05 18 07 0A 01 62").items,
            (wire::Map<bool>{{"b", false}}));
}

TEST(MessageDecoding, SwitchesOneofBranchesAndMergesARepeatedMessageBranch) {
  using Value = v2::DtoOptionalContentStateGroupsItemStateChoice::Value;
  EXPECT_EQ(decoded<v2::DtoOptionalContentStateGroupsItemStateChoice>("0A 00 10 01").value,
            (Value{std::in_place_index<Value::case_2>, true}));
  // The second status record carries just the error, so state 4 has to survive from the first.
  const auto event = decoded<v2::TaskEvent>("2A 02 08 04 2A 05 12 03 0A 01 78");
  const v2::TaskStatus merged{.state = 4, .error = v2::ErrorDetail{.reason_code = "x"}};
  // This stops the test on a wrong branch, where std::get would throw.
  ASSERT_EQ(event.payload.index(), v2::TaskEvent::Payload::status);
  EXPECT_EQ(std::get<v2::TaskEvent::Payload::status>(event.payload), merged);
}

// A DtoVisibilityExpression with `levels` embedded messages below it: expressions and their
// case_3 lists alternate. `innermost` is the content of the deepest one.
std::vector<std::uint8_t> nested_expression(int levels,
                                            const std::vector<std::uint8_t>& innermost) {
  std::vector<std::uint8_t> bytes = innermost;
  // Wrapping goes from the inside out, so level 1 is added last. Two levels around nothing give 0A
  // 00 and then 1A 02 0A 00.
  for (int level = levels; level >= 1; --level) {
    // Level 1 is the expression's case_3 list (key 1A), level 2 that list's item (key 0A), ...
    const std::uint8_t key = level % 2 == 1 ? 0x1A : 0x0A;
    std::vector<std::uint8_t> outer{key};
    // The length is a varint, low seven bits first: 200 becomes C8 01. The exit test comes after
    // the push because a length of 0 still needs one byte.
    for (std::size_t length = bytes.size();; length >>= 7) {
      outer.push_back(static_cast<std::uint8_t>((length & 0x7F) | (length >= 0x80 ? 0x80 : 0)));
      if (length < 0x80) break;
    }
    outer.insert(outer.end(), bytes.begin(), bytes.end());
    bytes = std::move(outer);
  }
  return bytes;
}

TEST(MessageDecoding, NestsOneHundredEmbeddedMessagesBelowTheTopAndNoMore) {
  EXPECT_TRUE(wire::decode<v2::DtoVisibilityExpression>(nested_expression(100, {})).has_value());

  const auto too_deep = wire::decode<v2::DtoVisibilityExpression>(nested_expression(101, {}));
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(too_deep.error().kind(), DecodeErrorKind::recursion_limit);
  // The path has one entry for each level entered, the refused one included.
  EXPECT_EQ(too_deep.error().path().size(), 101u);

  // The level-100 message is an expression list; an unknown field there cannot be skipped.
  const auto unknown_at_100 =
      wire::decode<v2::DtoVisibilityExpression>(nested_expression(100, {0x98, 0x06, 0x01}));
  ASSERT_FALSE(unknown_at_100.has_value());
  EXPECT_EQ(unknown_at_100.error().kind(), DecodeErrorKind::recursion_limit);
  // The unknown field adds no entry of its own to the 100 of the messages around it.
  EXPECT_EQ(unknown_at_100.error().path().size(), 100u);
  // One level up it is skipped.
  EXPECT_TRUE(wire::decode<v2::DtoVisibilityExpression>(nested_expression(99, {0x98, 0x06, 0x01}))
                  .has_value());
}

TEST(MessageDecoding, DeepRecursiveMessagesCopyAndCompareAsValues) {
  auto deep = wire::decode<v2::DtoVisibilityExpression>(nested_expression(100, {}));
  ASSERT_TRUE(deep.has_value());
  const v2::DtoVisibilityExpression copy = *deep;
  EXPECT_EQ(copy, *deep);
  // The input holds no unknown or default fields, so encoding the copy must give back the same
  // bytes at every level.
  EXPECT_EQ(copy.encode_to_bytes(), nested_expression(100, {}));
}

}  // namespace
