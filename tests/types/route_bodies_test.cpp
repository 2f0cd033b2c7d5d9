// The exact bytes of the route bodies that the text, commit, unknown-character and layer commands
// write from their request records: values no JSON text can carry (NaN, infinities) are built
// directly.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "types/optional_content_request.hpp"
#include "types/text_commit_request.hpp"
#include "types/text_edit_requests.hpp"
#include "types/unknown_unicode_preview_request.hpp"

namespace wendle::types {
namespace {

// Initialising the optional list from a named empty vector makes it present but empty, whereas a
// bare `{}` would leave the optional unset and the key out of the body.
const std::vector<TextPreviewOperation> kNoOperations;

// Sets only the members a preflight body must have, so each test below can add one optional at a
// time and see exactly which key it brings.
TextPreflightRequest preflight() {
  return {.page = 0, .bbox = {0, 0, 10, 10}, .text = "t", .font_asset_id = "f", .font_size = 12};
}

// Compares as one whole string, so key order, spacing and number spelling all count as part of the
// expected result.
template <class R>
std::string body(const R& record) {
  return RecordIo<R>::to_text(record);
}

TEST(RouteBodies, CommitAndUnknownCharacterBodiesWriteEveryMember) {
  EXPECT_EQ(body(TextCommitRequest{.preview_id = "p1"}),
            R"({"previewId":"p1","acceptWarnings":false})");
  EXPECT_EQ(body(UnknownUnicodePreviewRequest{
                .page = 3, .source_id = "s", .revision = "r", .text = "", .font_asset_id = "f"}),
            R"({"page":3,"sourceId":"s","revision":"r","text":"","fontAssetId":"f"})");
}

// Floating members keep a decimal point or an exponent, so 2 becomes `2.0` and 1e21 becomes
// `1e+21`, while the integer `page` stays `0`.
TEST(RouteBodies, NumbersTakeTheShortestFormAndNonFiniteOnesBecomeNull) {
  auto request = preflight();
  request.bbox = {2, 0.1, 1e-7, 1e21};
  EXPECT_EQ(
      body(request),
      R"({"page":0,"bbox":[2.0,0.1,1e-7,1e+21],"text":"t","fontAssetId":"f","fontSize":12.0})");

  // A non-finite value in an optional still counts as present: `lineHeight` is written as null
  // rather than left out. Negative zero is finite and keeps its sign, as `-0.0`.
  request.bbox = {0, std::numeric_limits<double>::infinity(), 1, 2};
  request.font_size = std::nan("");
  request.line_height = -std::numeric_limits<double>::infinity();
  request.angle_degrees = -0.0;
  EXPECT_EQ(body(request),
            R"({"page":0,"bbox":[0.0,null,1.0,2.0],"text":"t","fontAssetId":"f","fontSize":null,)"
            R"("lineHeight":null,"angleDegrees":-0.0})");
}

TEST(RouteBodies, TextIsEscapedOnlyWhereJsonRequires) {
  auto request = preflight();
  request.text = "a\"b\\c\nd\x01/\x7f中\x1b";
  EXPECT_EQ(body(request),
            "{\"page\":0,\"bbox\":[0.0,0.0,10.0,10.0],"
            "\"text\":\"a\\\"b\\\\c\\nd\\u0001/\x7f中\\u001b\","
            "\"fontAssetId\":\"f\",\"fontSize\":12.0}");
}

// `origin` is set here and still must not appear in the body. `rotation` is an integer, so it is
// written as `-90` with no decimal part.
TEST(RouteBodies, PreflightLeavesOutAbsentFieldsAndTheOrigin) {
  auto request = preflight();
  request.rotation = -90;
  request.origin = base::Point{1, 2};
  request.overflow = "shrink_to_fit";
  EXPECT_EQ(body(request), R"({"page":0,"bbox":[0.0,0.0,10.0,10.0],"text":"t","fontAssetId":"f",)"
                           R"("fontSize":12.0,"rotation":-90,"overflow":"shrink_to_fit"})");
}

TEST(RouteBodies, OperationListsKeepEmptyOperationsAndTheThreeFillStates) {
  EXPECT_EQ(body(TextPreviewRequest{}), R"({"operations":[]})");
  EXPECT_EQ(body(TextPreviewRequest{.operations = {TextPreviewOperation{}}}),
            R"({"operations":[{}]})");

  TextPreviewOperation cleared;
  // Fills the outer optional with an empty inner one, which is written as null. Assigning
  // `std::nullopt` would reset the outer optional instead, and the key would disappear.
  cleared.fill = std::optional<Rgba>();
  TextPreviewOperation coloured;
  coloured.fill = Rgba{1, 0, 0, 0.5};
  EXPECT_EQ(body(TextPreviewRequest{.operations = {cleared, coloured}}),
            R"({"operations":[{"fill":null},{"fill":[1.0,0.0,0.0,0.5]}]})");

  EXPECT_EQ(body(SourceTextCheckRequest{.expected_revision = "r"}), R"({"expectedRevision":"r"})");
  EXPECT_EQ(body(SourceTextCheckRequest{.expected_revision = "r", .operations = kNoOperations}),
            R"({"expectedRevision":"r","operations":[]})");
  // An operation with nothing set is still present and gives `{}`, just as the empty list gives
  // `[]`; neither is treated as absent.
  EXPECT_EQ(body(SourceTextCheckRequest{.expected_revision = "r",
                                        .operation = TextPreviewOperation{},
                                        .operations = kNoOperations}),
            R"({"expectedRevision":"r","operation":{},"operations":[]})");
}

TEST(RouteBodies, LayerStatesAreWrittenInByteOrder) {
  OptionalContentRequest request{.expected_revision = "r"};
  // The order follows unsigned byte values: `B` is 0x42, `a` 0x61, `b` 0x62, and the two-byte
  // character starts with 0xc3. Comparing as signed chars would wrongly put that last key first.
  request.states = {{"b", true}, {"a", false}, {"B", true}, {"\xc3\xa9", false}};
  request.reset = true;
  EXPECT_EQ(body(request),
            "{\"expectedRevision\":\"r\",\"states\":{\"B\":true,\"a\":false,\"b\":true,"
            "\"\xc3\xa9\":false},\"reset\":true}");
}

}  // namespace
}  // namespace wendle::types
