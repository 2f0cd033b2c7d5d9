// The wire examples of the message code: each message encodes to exactly these bytes, its
// encoded_size is their count, and decoding the bytes gives the message back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/message_codec.hpp"
#include "protocol/messages/all.hpp"
#include "wire_bytes.hpp"

namespace {

namespace v2 = wendle::protocol::v2;
namespace wire = wendle::protocol::wire;
using wendle::protocol::testing::bytes_of;
using wendle::protocol::testing::hex_of;

// Builds a oneof value that holds the branch at index Branch, made from args. Without arguments
// the branch holds its default value, which still differs from a oneof with no branch. Union and
// Branch are named by the caller, while Args is deduced. Branch is the position in the variant,
// not the field number on the wire.
template <class Union, std::size_t Branch, class... Args>
Union branch(Args&&... args) {
  return Union{std::in_place_index<Branch>, std::forward<Args>(args)...};
}

// One row of the table. The message type is hidden behind std::function members, so that examples
// of different types fit in one vector and run through one test body.
struct EncodingExample {
  // Serves as the failure text and, through test_name, as the name of the test. Two descriptions
  // must not give the same name, since GoogleTest refuses duplicate names within a suite.
  std::string description;
  std::function<std::vector<std::uint8_t>()> encode;
  std::function<std::size_t()> size;
  std::function<bool(const std::vector<std::uint8_t>&)> decodes_back;
  // Compared as text with what hex_of returns, so it has to keep the same form: upper-case pairs
  // with single spaces between them, and an empty string for no bytes.
  std::string hex;
};

// Turns a message of a known type into a row. Each lambda keeps its own copy of the message, so
// the row does not depend on the argument's lifetime and can be copied by the test framework.
template <class M>
EncodingExample example(std::string description, M message, std::string hex) {
  return {std::move(description), [message] { return message.encode_to_bytes(); },
          [message] { return message.encoded_size(); },
          [message](const std::vector<std::uint8_t>& bytes) {
            const auto decoded = wire::decode<M>(bytes);
            // The has_value test comes first because a failed decode has no message to compare;
            // such an example simply gives false, without the decode error's text.
            return decoded.has_value() && *decoded == message;
          },
          std::move(hex)};
}

// The context shared by several examples. Both strings of the snapshot are set, so the expected
// bytes contain a message inside a message.
v2::OperationContext context_q() {
  return {.request_id = "q",
          .snapshot = v2::SnapshotRef{.session_id = "s", .artifact_revision_id = "r"}};
}
// Includes the key and length of the enclosing request's field 1, so it can stand at the front of
// a request's bytes. The length 0B is 11: three bytes for "q", two for the snapshot's key and
// length, and six for its two strings. Changing context_q means changing these lengths too.
const std::string kContextQHex = "0A 0B 0A 01 71 12 06 0A 01 73 12 01 72";

using NullText = v2::NullableText::Value;
using NullNumber = v2::NullableNumber::Value;
using OffsetChoice = v2::DtoIconifySearchResultNextOffsetChoice::Value;
using TextChoice = v2::DtoEditorFontAssetPostscriptNameChoice::Value;
using RecordValue = v2::DtoRecordValueChoice::Value;

// A key is the field number times 8 plus the wire type: 52 is 82, field 10 length-delimited, and
// 60 is 96, field 12 as a varint. In 12 03 01 AC 02 the run is three bytes long, 01 for 1 and AC
// 02 for 300, since 44 + 2 * 128 is 300. Keys of field 16 and above take two bytes, as B2 01 does
// for field 22.
std::vector<EncodingExample> examples() {
  // The rows pin down what counts as present. A plain field at its default is left out, while an
  // optional, an embedded message or a oneof branch is written whenever it is set, even at its
  // default. A map entry leaves out a default key or value but keeps its own key and length. The
  // entry 0A 07 0A 01 6B 12 02 18 00 has three bytes for the key "k" and four for the value
  // message, whose branch is present at false.
  return {
      example("a plain bool at false is not written", v2::SourceDeleteCommitRequest{}, ""),
      example("a plain bool at true is written as 01",
              v2::SourceDeleteCommitRequest{.confirmed = true}, "18 01"),
      example("an optional bool present at false is written", v2::TextPreflightReply{.fits = false},
              "08 00"),
      example("an absent optional writes nothing", v2::TextPreflightReply{}, ""),
      example("a present empty message is its key and length 0",
              v2::LayerListRequest{.snapshot = v2::SnapshotRef{}, .page = 0}, "0A 00"),
      example("a oneof string branch at its default is written",
              v2::NullableText{.value = branch<NullText, NullText::text>("")}, "0A 00"),
      example("a NullMarker branch is its key and length 0",
              v2::NullableText{.value = branch<NullText, NullText::null>()}, "12 00"),
      example("a oneof with no branch writes nothing", v2::NullableText{}, ""),
      example("an empty packed list writes nothing", v2::PagesRequest{}, ""),
      example("a packed uint32 list is one record", v2::PagesRequest{.pages = {1, 300}},
              "12 03 01 AC 02"),
      example("a packed list of the single value 0", v2::PagesRequest{.pages = {0}}, "12 01 00"),
      example("fields go out in field-number order, not declaration order",
              v2::DtoWatermarkStyle{.image_width = 1.0, .schema = "s"},
              "B2 01 01 73 B9 01 00 00 00 00 00 00 F0 3F"),
      example("an enum number unknown to the enum is kept", v2::TaskStatus{.state = 9}, "08 09"),
      example("a present empty list wrapper is written",
              v2::DtoWordRequest{.pages = v2::DtoWordRequestPagesList{}}, "1A 00"),
      example("an absent list wrapper is not", v2::DtoWordRequest{}, ""),
      example("only allow_raster present at false",
              v2::DtoWordRequestOptions{.allow_raster = false}, "10 00"),
      example("a nullable number holding null",
              v2::DtoIconifySearchResultNextOffsetChoice{
                  .value = branch<OffsetChoice, OffsetChoice::case_1>()},
              "0A 00"),
      example("a nullable number holding 0.0",
              v2::DtoIconifySearchResultNextOffsetChoice{
                  .value = branch<OffsetChoice, OffsetChoice::case_2>(0.0)},
              "11 00 00 00 00 00 00 00 00"),
      example("a present union field with no branch has length 0",
              v2::DtoWatermarkAnalysis{.next_offset = v2::DtoIconifySearchResultNextOffsetChoice{}},
              "52 00"),
      example("a map entry with key a and value false writes the key only",
              v2::DtoOptionalContentViewRequestStates{.items = {{"a", false}}}, "0A 03 0A 01 61"),
      example("a map entry with the empty key and value true writes the value only",
              v2::DtoOptionalContentViewRequestStates{.items = {{"", true}}}, "0A 02 10 01"),
      example("a map entry with the empty key and value false is its key and length 0",
              v2::DtoOptionalContentViewRequestStates{.items = {{"", false}}}, "0A 00"),
      example("a map entry whose value has no branch writes no value field",
              v2::DtoRecord{.items = {{"k", v2::DtoRecordValueChoice{}}}}, "0A 03 0A 01 6B"),
      example(
          "a map entry with a message value",
          v2::DtoRecord{.items = {{"k",
                                   v2::DtoRecordValueChoice{
                                       .value = branch<RecordValue, RecordValue::case_3>(false)}}}},
          "0A 07 0A 01 6B 12 02 18 00"),
      example("union branches at 0.0, false and the empty string are written",
              v2::DtoRecordValueChoice{.value = branch<RecordValue, RecordValue::case_2>(0.0)},
              "11 00 00 00 00 00 00 00 00"),
      example("a union branch at false",
              v2::DtoRecordValueChoice{.value = branch<RecordValue, RecordValue::case_3>(false)},
              "18 00"),
      example("a union branch at the empty string",
              v2::DtoRecordValueChoice{.value = branch<RecordValue, RecordValue::case_1>("")},
              "0A 00"),
      example("a request with page 0 and empty strings writes only its context",
              v2::SourceDeletePrepareRequest{.context = context_q()}, kContextQHex),
      example("page 3 adds 10 03",
              v2::SourceDeletePrepareRequest{.context = context_q(), .page = 3},
              kContextQHex + " 10 03"),
      example("NullableNumber holding null",
              v2::NullableNumber{.value = branch<NullNumber, NullNumber::null>()}, "12 00"),
      example("NullableNumber holding 1.0",
              v2::NullableNumber{.value = branch<NullNumber, NullNumber::number>(1.0)},
              "09 00 00 00 00 00 00 F0 3F"),
      example("two strings",
              v2::DtoWatermarkAdditionRequest{.action = "templates", .expected_revision = "r1"},
              "0A 09 74 65 6D 70 6C 61 74 65 73 12 02 72 31"),
      example("deleted present at false", v2::DtoWatermarkAdditionResponse{.deleted = false},
              "28 00"),
      example("a reply with nothing set", v2::DtoWatermarkAdditionResponse{}, ""),
      example("a list wrapper holding a packed list",
              v2::DtoWatermarkAiManifest{
                  .pages = v2::DtoWatermarkAiManifestPagesList{.items = {0, 300}}},
              "2A 05 0A 03 00 AC 02"),
      example("an optional uint32 present at 0", v2::DtoWatermarkAiManifest{.calls_used = 0},
              "60 00"),
      example(
          "every field of the advice, in key order",
          v2::DtoWatermarkAiAdvice{
              .plan_id = "a",
              .analysis_id = "b",
              .artifact_revision_id = "c",
              .request_digest = "d",
              .reviews = v2::DtoWatermarkAiAdviceReviewsList{.items = {v2::DtoWatermarkAiReview{}}},
              .unreviewed_ids = v2::DtoWatermarkAiAdviceUnreviewedIdsList{.items = {"x"}},
              .discoveries =
                  v2::DtoWatermarkAiAdviceDiscoveriesList{.items = {v2::DtoWatermarkAiDiscovery{}}},
              .calls_used = 0,
              .max_calls = 1,
              .authorizes_removal = false},
          "0A 01 61 12 01 62 1A 01 63 22 01 64 2A 02 0A 00 32 03 0A 01 78 3A 02 0A 00 40 00 48 01 "
          "50 00"),
      example("a present empty reviews wrapper",
              v2::DtoWatermarkAiAdvice{.reviews = v2::DtoWatermarkAiAdviceReviewsList{}}, "2A 00"),
      example("a string-or-null choice holding null in field 4",
              v2::DtoWatermarkStyle{.asset_id =
                                        v2::DtoEditorFontAssetPostscriptNameChoice{
                                            .value = branch<TextChoice, TextChoice::case_1>()}},
              "22 02 0A 00"),
      example("a string-or-null choice holding the empty string in field 4",
              v2::DtoWatermarkStyle{.asset_id =
                                        v2::DtoEditorFontAssetPostscriptNameChoice{
                                            .value = branch<TextChoice, TextChoice::case_2>("")}},
              "22 02 12 00"),
      example("a choice message with no branch", v2::EditorAgentCandidateChoice{}, ""),
      example("a plain uint32 at 0 is not written", v2::PageRequest{.page = 0}, ""),
      example("an empty bytes field is not written", v2::ImportStyleRequest{}, ""),
      example(
          "context, then only the set branch of the selection",
          v2::MergeOutputRequest{.context = context_q(),
                                 .selection = branch<v2::MergeOutputRequest::Selection,
                                                     v2::MergeOutputRequest::Selection::pages>()},
          kContextQHex + " 1A 00"),
      example("a present empty optional string", v2::DtoWatermarkRequestsResult{.analysis_id = ""},
              "0A 00"),
  };
}

// Needs no members of its own: the base class supplies the row through GetParam.
class MessageEncoding : public ::testing::TestWithParam<EncodingExample> {};

TEST_P(MessageEncoding, WritesExactlyTheExampleBytesAndReadsThemBack) {
  // A local name that hides the example function template for the rest of the body.
  const auto& example = GetParam();
  const auto bytes = example.encode();
  EXPECT_EQ(hex_of(bytes), example.hex) << example.description;
  // The size is worked out separately from the writing, so the two can drift apart when a field is
  // added to just one of them.
  EXPECT_EQ(example.size(), bytes.size()) << example.description;
  // Equal capacity means that the buffer was allocated at its final size; a vector that grew while
  // being written would usually end with room to spare.
  EXPECT_EQ(bytes.capacity(), bytes.size()) << example.description;
  // Decodes the bytes of the table rather than those just encoded, so an encoder and a decoder
  // that share the same mistake do not confirm each other.
  EXPECT_TRUE(example.decodes_back(bytes_of(example.hex))) << example.description;
}

INSTANTIATE_TEST_SUITE_P(Examples, MessageEncoding, ::testing::ValuesIn(examples()),
                         [](const auto& info) {
                           // Descriptions contain spaces and punctuation, which GoogleTest does
                           // not accept in a test name, so the name is derived from the
                           // description instead of using it directly.
                           return wendle::protocol::testing::test_name(info.param.description);
                         });

TEST(MessageEncoding, SizesAPresentEmptyOptionalStringAsTwoBytesAndAnEmptyPlainStringAsNone) {
  // The two bytes are the key 0A and the length 00. The parentheses around the expression make it
  // a single macro argument, whatever commas the braces may come to hold.
  EXPECT_EQ((v2::DtoWatermarkRequestsResult{.analysis_id = ""}.encoded_size()), 2u);
  EXPECT_EQ((v2::SourceDeletePrepareRequest{.source_id = ""}.encoded_size()), 0u);
}

}  // namespace
