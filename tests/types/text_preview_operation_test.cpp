/*
 * Checks how a TextPreviewOperation is read from a JSON object or array and how it is written back
 * as text. Refusals are compared as full messages through expect_outcomes; writing is checked by
 * decoding a record and encoding it again. Every field may be missing from an object, while an
 * array gives each field a fixed place and has rules about its length. The last two tests take
 * their inputs from the shared list kOneOfEachKind and depend on its content.
 */
#include "types/text_preview_operation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "record_cases.hpp"
#include "text_preview_operation_samples.hpp"

namespace wendle::types {
namespace {

using testing::decoded;
using testing::expect_outcomes;
using testing::expect_text_round_trip;
using testing::kOneOfEachKind;
using Op = TextPreviewOperation;

// Declaration order, which is also the element order of the array form. Counting from zero, fill
// is 21, stroke 22, strokeWidth 23, page 33 and bbox 34, with 53 names in all.
constexpr const char* kOperationKeys =
    "`annotation`, `watermarkStyle`, `pageIds`, `groupId`, `operation`, `targetId`, `targetIds`, "
    "`transform`, `endpoints`, `style`, `iconName`, `table`, `recognition`, `targetUnitIds`, "
    "`mode`, `padding`, `anchorTargetId`, `side`, `expectedRevision`, `assetId`, `kind`, `fill`, "
    "`stroke`, `strokeWidth`, `lineStyle`, `lineCap`, `lineJoin`, `startArrow`, `endArrow`, "
    "`targetElementId`, `targetUnitId`, `sharedFormConfirmed`, `sharedFormScope`, `page`, `bbox`, "
    "`text`, `fontAssetId`, `fontWriteMode`, `fontDecisionVersion`, `fontSize`, `color`, "
    "`alignment`, `lineHeight`, `rotation`, `opacity`, `fit`, `placementMode`, "
    "`replacementTargetElementId`, `stackingOrder`, `layerId`, `origin`, `angleDegrees`, "
    "`overflow`";

std::string unknown_operation_key(std::string_view key) {
  return "unknown field `" + std::string(key) + "`, expected one of " + kOperationKeys;
}

// An array of n nulls, with `element` in place of null at position `at` when given.
std::string nulls(std::size_t n, std::size_t at = SIZE_MAX, std::string_view element = "") {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    // With the default of SIZE_MAX no index matches, because i stays below n, and any place at or
    // past n leaves element unused. For example, nulls(3, 1, "-1") gives [null,-1,null].
    out += i == at ? std::string(element) : "null";
  }
  return out + "]";
}

// Shape means JSON type, number range and array length: an operation called no_such_kind passes.
// Integer ranges differ by field, so page refuses -1 and lineCap refuses 256. A fixed array that
// is too short is told the length it needs, while bbox with 5 numbers is told to have fewer
// elements.
TEST(TextPreviewOperation, ObjectFormChecksShapesOnly) {
  const std::string page_key = unknown_operation_key("Page");
  const std::string zoom_key = unknown_operation_key("Zoom");
  expect_outcomes<Op>({
      {"{}", "ok"},
      {R"({"operation":"no_such_kind","kind":"","lineCap":3})", "ok"},
      {R"({"rotation":90,"stackingOrder":9007199254740991,"origin":[1,2]})", "ok"},
      {R"({"page":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"page":1.0})", "invalid type: floating point `1.0`, expected usize"},
      {R"({"page":"3"})", "invalid type: string \"3\", expected usize"},
      {R"({"rotation":90.5})", "invalid type: floating point `90.5`, expected i32"},
      {R"({"lineCap":256})", "invalid value: integer `256`, expected u8"},
      {R"({"bbox":[1,2,3]})", "invalid length 3, expected an array of length 4"},
      {R"({"bbox":[1,2,3,4,5]})", "invalid length 5, expected fewer elements in array"},
      {R"({"transform":[1,2,3,4,5]})", "invalid length 5, expected an array of length 6"},
      {R"({"origin":{}})", "invalid type: map, expected an array of length 2"},
      {R"({"color":[1,"0",0,1]})", "invalid type: string \"0\", expected f64"},
      {R"({"fill":[1,0,0]})", "invalid length 3, expected an array of length 4"},
      {R"({"pageIds":[1]})", "invalid type: integer `1`, expected a string"},
      {R"({"targetIds":"a"})", "invalid type: string \"a\", expected a sequence"},
      {R"({"sharedFormConfirmed":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"annotation":null,"style":null,"bbox":null})", "ok"},
      {R"({"annotation":"x"})", "invalid type: string \"x\", expected struct AnnotationPatch"},
      {R"({"watermarkStyle":7})", "invalid type: integer `7`, expected struct WatermarkStyle"},
      {R"({"style":true})", "invalid type: boolean `true`, expected struct VectorStyle"},
      {R"({"table":[]})", "invalid length 0, expected struct EditorTable with 9 elements"},
      {R"({"recognition":"r"})",
       "invalid type: string \"r\", expected struct EditorTableRecognition"},
      // A fault deep inside a nested record reads as the innermost record's own text.
      {R"({"table":{"border":{"colour":null}}})",
       "unknown field `colour`, expected one of `color`, `width`, `lineStyle`, `scope`"},
      // Keys are visited in byte order: bbox before zoom, but capitals before both.
      {R"({"bbox":[1],"zoom":1})", "invalid length 1, expected an array of length 4"},
      {R"({"bbox":[1],"Zoom":1})", zoom_key.c_str()},
      {R"({"Page":1})", page_key.c_str()},
  });
}

// The number in a too-short error is the place of the first element that was needed and not there.
// Fill and stroke may be absent, so 21 nulls run on past places 21 and 22 and fail at strokeWidth
// with length 23, while 20 nulls fail at kind with length 20.
TEST(TextPreviewOperation, ArrayFormMayEndOnlyBeforeFillAndStroke) {
  // The c_str() pointers refer to temporary strings that live until this whole call expression
  // ends; moving the rows into a named table would mean keeping the strings alive as well.
  expect_outcomes<Op>({
      {"[]", "invalid length 0, expected struct TextPreviewOperation with 53 elements"},
      {nulls(20).c_str(),
       "invalid length 20, expected struct TextPreviewOperation with 53 elements"},
      {nulls(21).c_str(),
       "invalid length 23, expected struct TextPreviewOperation with 53 elements"},
      {nulls(22).c_str(),
       "invalid length 23, expected struct TextPreviewOperation with 53 elements"},
      {nulls(52).c_str(),
       "invalid length 52, expected struct TextPreviewOperation with 53 elements"},
      {nulls(54).c_str(), "invalid length 54, expected fewer elements in array"},
      {nulls(53, 33, "-1").c_str(), "invalid value: integer `-1`, expected usize"},
  });
  // 53 nulls: every field none, but fill and stroke hold null and are written so.
  auto all_null = decoded<Op>(nulls(53));
  EXPECT_EQ(base::encode_to_text(all_null), R"({"fill":null,"stroke":null})");
  // Place 34 is bbox, so this one element shows that values land by position.
  auto with_bbox = decoded<Op>(nulls(53, 34, "[1,2,3,4]"));
  EXPECT_EQ(with_bbox.bbox, (Quad{1, 2, 3, 4}));
}

// Fields without a value are left out, but an empty list counts as a value. Numbers in
// floating-point fields gain a decimal part, so fontSize 12 becomes 12.0 while page 3 stays 3. The
// nested style keeps its null colours, since it is written by its own rule.
TEST(TextPreviewOperation, WritesSetFieldsInDeclarationOrder) {
  const testing::RecordCase cases[] = {
      {"{}", "{}"},
      {R"({"targetUnitId":"u","operation":"delete"})",
       R"({"operation":"delete","targetUnitId":"u"})"},
      // A null fill is kept apart from a missing one; a null bbox is none.
      {R"({"fill":null,"bbox":null})", R"({"fill":null})"},
      {R"({"stroke":[0,0,0,1]})", R"({"stroke":[0.0,0.0,0.0,1.0]})"},
      {R"({"fontSize":12,"page":3,"lineHeight":0})",
       R"({"page":3,"fontSize":12.0,"lineHeight":0.0})"},
      {R"({"pageIds":[]})", R"({"pageIds":[]})"},
      {R"({"annotation":{},"style":[null,null,1,"solid",0,0]})",
       R"({"annotation":{},"style":{"fill":null,"stroke":null,"strokeWidth":1.0,"lineStyle":"solid","lineCap":0,"lineJoin":0}})"},
  };
  for (const auto& [json, written] : cases) {
    EXPECT_EQ(base::encode_to_text(decoded<Op>(json)), written) << json;
  }
}

TEST(TextPreviewOperation, EveryKindReadsBackFromItsWrittenText) {
  for (const char* json : kOneOfEachKind) {
    // The comparison happens inside the helper, so this trace is what names the failing sample.
    SCOPED_TRACE(json);
    expect_text_round_trip(decoded<Op>(json));
  }
}

TEST(TextPreviewOperation, NestedRecordsAreWrittenByTheirOwnRules) {
  // Element 6 must be a sample that carries both a table and a recognition, so reordering the list
  // breaks this test.
  auto op = decoded<Op>(kOneOfEachKind[6]);
  // Stops the test before an empty table or recognition is dereferenced.
  ASSERT_TRUE(op.table && op.recognition);
  // The cell writes null for members without a value, unlike the operation that holds the table.
  // In the raw literal, a\nb holds a backslash and an n, which is the JSON escape for a line
  // break.
  EXPECT_EQ(
      base::encode_to_text(*op.table),
      R"({"sourceBorderStyles":[{"axis":"h","boundary":1,"start":0,"end":1,"color":null,"width":0.5,"lineStyle":"dashed"}],)"
      R"("rows":[1.0],"columns":[1.0,2.0],"cells":[{"row":0,"column":0,"rowSpan":1,"columnSpan":2,"text":"a\nb",)"
      R"("fill":null,"color":[0.0,0.0,0.0,1.0],"fontAssetId":null,"fontSize":null,"padding":null,"alignment":"left",)"
      R"("verticalAlignment":"top"}],"fontAssetId":"f","fontSize":10.0,"padding":3.0,"pattern":"grid",)"
      R"("border":{"color":[0.0,0.0,0.0,1.0],"width":1.0,"lineStyle":"solid","scope":"all"}})");
  EXPECT_EQ(base::encode_to_text(*op.recognition),
            R"({"assignments":[{"targetId":"e1","row":0,"column":null}],"excludedPaths":["p"]})");
}

}  // namespace
}  // namespace wendle::types
