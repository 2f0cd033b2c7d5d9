// Every decode error the message code raises, with its exact text and path, as one table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "protocol/message_type.hpp"
#include "wire_bytes.hpp"

namespace {

using wendle::protocol::find_message_type;
using wendle::protocol::PathEntry;
using wendle::protocol::testing::bytes_of;

// One input and the error it must raise. The text and the path are written out separately, so a
// row must be changed in both places when a message or field is renamed.
struct DecodeErrorCase {
  std::string description;
  // Keeps the schema's spelling, underscores included, because it is used for the lookup. The text
  // and path show the upper camel case form instead, as in the row for
  // DtoEditorEditableTextUnitSelection_quadTuple.
  std::string type;  // in kelvor.sidecar.v2
  // The encoded message as hex bytes. In "10 80" the key 10 is field 2 with wire type 0, and 80
  // announces another varint byte that is not there.
  std::string input;
  // The prefix, then "Message.field: " for each path entry in path order, then the reason.
  std::string text;
  // Empty when the failure belongs to no known field, as with a bad key or a broken unknown field.
  std::vector<PathEntry> path;
};

// Appears once at the front, however deeply the failure is nested.
const std::string kPrefix = "failed to decode Protobuf message: ";

// A key is a varint holding the field number times 8 plus the wire type. 0E is 14, so field 1 with
// wire type 6. 07 has both field number 0 and wire type 7 and is reported for the wire type, so
// that check comes first. The key 80 80 80 80 10 is 16 shifted left by 28, which is 2^32, one more
// than 32 bits can hold. Nine varint bytes carry 63 bits, so a tenth may add only one more: 01
// fits and 02 does not.
std::vector<DecodeErrorCase> cases() {
  // In "3A 03 0A 01 FF", 3A opens field 7 with three bytes, and inside it 0A 01 opens field 1 with
  // the single byte FF, which is not UTF-8; the inner field is named first. A length that passes
  // the end of the buffer is an underflow ("0A 05 0A"). One that passes only the enclosing message
  // is "delimited length exceeded", reported for the outer field: in "0A 02 0A 02 61 62" the outer
  // two bytes hold just the inner key and length. In "1B 24" a group opened as field 3 is closed
  // as field 4.
  return {
      {"a key of 0", "PageRequest", "00", kPrefix + "invalid tag value: 0", {}},
      {"wire type 7 with field number 0",
       "PageRequest",
       "07",
       kPrefix + "invalid wire type value: 7",
       {}},
      {"wire type 7 with field number 1",
       "PageRequest",
       "0F",
       kPrefix + "invalid wire type value: 7",
       {}},
      {"wire type 6", "PageRequest", "0E", kPrefix + "invalid wire type value: 6", {}},
      {"a key of 2^32",
       "PageRequest",
       "80 80 80 80 10",
       kPrefix + "invalid key value: 4294967296",
       {}},
      {"a key cut short", "PageRequest", "80", kPrefix + "invalid varint", {}},
      {"a varint of eleven bytes",
       "PageRequest",
       "10 80 80 80 80 80 80 80 80 80 80 01",
       kPrefix + "PageRequest.page: invalid varint",
       {{"PageRequest", "page"}}},
      {"a tenth varint byte above 1",
       "PageRequest",
       "10 80 80 80 80 80 80 80 80 80 02",
       kPrefix + "PageRequest.page: invalid varint",
       {{"PageRequest", "page"}}},
      {"a buffer that ends inside a varint",
       "PageRequest",
       "10 80",
       kPrefix + "PageRequest.page: invalid varint",
       {{"PageRequest", "page"}}},
      {"a uint64 sent length-delimited",
       "TaskEvent",
       "22 00",
       kPrefix + "TaskEvent.sequence: invalid wire type: LengthDelimited (expected Varint)",
       {{"TaskEvent", "sequence"}}},
      {"a double sent as a varint",
       "NullableNumber",
       "08 01",
       kPrefix + "NullableNumber.value: invalid wire type: Varint (expected SixtyFourBit)",
       {{"NullableNumber", "value"}}},
      {"a known field with an end group",
       "PageRequest",
       "14",
       kPrefix + "PageRequest.page: invalid wire type: EndGroup (expected Varint)",
       {{"PageRequest", "page"}}},
      {"a string that is not UTF-8, innermost first",
       "TaskEvent",
       "3A 03 0A 01 FF",
       kPrefix +
           "TextDelta.text: TaskEvent.payload: invalid string value: data is not UTF-8 encoded",
       {{"TextDelta", "text"}, {"TaskEvent", "payload"}}},
      {"an invalid tag inside an embedded message",
       "TaskEvent",
       "12 01 00",
       kPrefix + "TaskEvent.snapshot: invalid tag value: 0",
       {{"TaskEvent", "snapshot"}}},
      {"a type name with underscores in upper camel case",
       "DtoEditorEditableTextUnitSelection_quadTuple",
       "08 01",
       kPrefix + "DtoEditorEditableTextUnitSelectionQuadTuple.item_1: invalid wire type: Varint "
                 "(expected LengthDelimited)",
       {{"DtoEditorEditableTextUnitSelectionQuadTuple", "item_1"}}},
      {"the field named type",
       "DtoEditorGraphicObject",
       "30 01",
       kPrefix +
           "DtoEditorGraphicObject.r#type: invalid wire type: Varint (expected LengthDelimited)",
       {{"DtoEditorGraphicObject", "r#type"}}},
      {"a map message name in upper camel case",
       "DtoEditorPagePayloadOptional_content_visibility",
       "0A 03 0A 01 FF",
       kPrefix + "DtoEditorPagePayloadOptionalContentVisibility.items: invalid string value: data "
                 "is not UTF-8 encoded",
       {{"DtoEditorPagePayloadOptionalContentVisibility", "items"}}},
      {"a length kPrefix beyond the buffer",
       "PageRequest",
       "0A 05 0A",
       kPrefix + "PageRequest.snapshot: buffer underflow",
       {{"PageRequest", "snapshot"}}},
      {"a string longer than the bytes left",
       "DtoWatermarkRequestsResult",
       "0A 0A 61 62 63",
       kPrefix + "DtoWatermarkRequestsResult.analysis_id: buffer underflow",
       {{"DtoWatermarkRequestsResult", "analysis_id"}}},
      {"a string field that is not UTF-8",
       "DtoWatermarkRequestsResult",
       "0A 02 C3 28",
       kPrefix + "DtoWatermarkRequestsResult.analysis_id: invalid string value: data is not UTF-8 "
                 "encoded",
       {{"DtoWatermarkRequestsResult", "analysis_id"}}},
      {"an encoded surrogate is not UTF-8",
       "DtoWatermarkRequestsResult",
       "0A 03 ED A0 80",
       kPrefix + "DtoWatermarkRequestsResult.analysis_id: invalid string value: data is not UTF-8 "
                 "encoded",
       {{"DtoWatermarkRequestsResult", "analysis_id"}}},
      {"a double cut short",
       "DtoWatermarkRequestsResult",
       "11 00 00 00",
       kPrefix + "DtoWatermarkRequestsResult.offset: buffer underflow",
       {{"DtoWatermarkRequestsResult", "offset"}}},
      {"an embedded message whose last record crosses its end",
       "PageRequest",
       "0A 02 0A 02 61 62",
       kPrefix + "PageRequest.snapshot: delimited length exceeded",
       {{"PageRequest", "snapshot"}}},
      {"a packed value past the run's end",
       "PagesRequest",
       "12 01 80 01",
       kPrefix + "PagesRequest.pages: delimited length exceeded",
       {{"PagesRequest", "pages"}}},
      {"a packed double past the end of the buffer",
       "DtoEditorTableRowsList",
       "0A 01 00 00 00",
       kPrefix + "DtoEditorTableRowsList.items: buffer underflow",
       {{"DtoEditorTableRowsList", "items"}}},
      {"an element cut short in the evidence list of a candidate",
       "DtoWatermarkAnalysis",
       "4A 09 0A 07 8A 01 04 0A 05 0A 01",
       kPrefix +
           "DtoWatermarkCandidateEvidenceList.items: DtoWatermarkCandidate.evidence: "
           "DtoWatermarkAnalysisItemsList.items: DtoWatermarkAnalysis.items: buffer underflow",
       {{"DtoWatermarkCandidateEvidenceList", "items"},
        {"DtoWatermarkCandidate", "evidence"},
        {"DtoWatermarkAnalysisItemsList", "items"},
        {"DtoWatermarkAnalysis", "items"}}},
      {"a failure inside bookmark levels",
       "DtoEditorBookmarkSummary",
       "0A 04 0A 02 08 80",
       kPrefix +
           "DtoEditorBookmarkSummaryLevelsItem.level: DtoEditorBookmarkSummaryLevelsList.items: "
           "DtoEditorBookmarkSummary.levels: invalid varint",
       {{"DtoEditorBookmarkSummaryLevelsItem", "level"},
        {"DtoEditorBookmarkSummaryLevelsList", "items"},
        {"DtoEditorBookmarkSummary", "levels"}}},
      {"a map value of the wrong wire type",
       "DtoOptionalContentViewRequestStates",
       "0A 02 12 00",
       kPrefix + "DtoOptionalContentViewRequestStates.items: invalid wire type: LengthDelimited "
                 "(expected Varint)",
       {{"DtoOptionalContentViewRequestStates", "items"}}},
      {"a map entry of the wrong wire type",
       "DtoOptionalContentViewRequestStates",
       "08 01",
       kPrefix + "DtoOptionalContentViewRequestStates.items: invalid wire type: Varint (expected "
                 "LengthDelimited)",
       {{"DtoOptionalContentViewRequestStates", "items"}}},
      {"a failure inside a map's message value",
       "DtoRecord",
       "0A 05 12 03 0A 01 FF",
       kPrefix + "DtoRecordValueChoice.value: DtoRecord.items: invalid string value: data is not "
                 "UTF-8 encoded",
       {{"DtoRecordValueChoice", "value"}, {"DtoRecord", "items"}}},
      {"an unknown group closed by another field number",
       "PageRequest",
       "1B 24",
       kPrefix + "unexpected end group tag",
       {}},
      {"an end group with no group open",
       "PageRequest",
       "1C",
       kPrefix + "unexpected end group tag",
       {}},
      {"an unknown group that never ends",
       "PageRequest",
       "1B 10 01",
       kPrefix + "invalid varint",
       {}},
      {"an unknown length-delimited field beyond the buffer",
       "PageRequest",
       "1A 03 00",
       kPrefix + "buffer underflow",
       {}},
      {"an unknown 32-bit field cut short",
       "PageRequest",
       "1D 00 00",
       kPrefix + "buffer underflow",
       {}},
  };
}

// Adds no state; it only ties the table's rows to the test body.
class MessageDecodeErrors : public ::testing::TestWithParam<DecodeErrorCase> {};

TEST_P(MessageDecodeErrors, NameTheKindAndThePathInnermostFirst) {
  const auto& example = GetParam();
  // The type is looked up by its full name at run time, so a row needs no C++ message type. A
  // misspelled name gives null and must stop the test before the pointer is used.
  const auto* type = find_message_type("kelvor.sidecar.v2." + example.type);
  ASSERT_NE(type, nullptr) << example.type;
  const auto result = type->transcode(bytes_of(example.input));
  // Stops here if the input decodes, since there would be no error to read below.
  ASSERT_FALSE(result.has_value()) << example.description;
  // The description is repeated in each message because the test's name holds only a converted
  // form of it.
  EXPECT_EQ(result.error().text(), example.text) << example.description;
  EXPECT_EQ(result.error().path(), example.path) << example.description;
}

// Each row runs as a test of its own, so one wrong text does not hide the rows after it.
INSTANTIATE_TEST_SUITE_P(Table, MessageDecodeErrors, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, while the descriptions hold spaces, commas and signs such as
                           // "2^32". Descriptions must still differ after the conversion, because
                           // duplicate names are refused.
                           return wendle::protocol::testing::test_name(info.param.description);
                         });

}  // namespace
