/*
 * Pins how AnnotationPatch is read from JSON and written back. A patch can arrive as an object
 * keyed by field name or as an array with one slot per field, and both forms are tried with good
 * and bad input against the exact error text. The writing test decodes first, then compares the
 * encoded text character by character. Field order matters to the array form, the error texts and
 * the output, so a field added or moved in the record means changes in several places here.
 */
#include "types/annotation_patch.hpp"

#include <gtest/gtest.h>

#include <string>

#include "record_cases.hpp"

namespace wendle::types {
namespace {

using testing::decoded;
using testing::expect_outcomes;
using testing::expect_text_round_trip;

// The names stand in the record's declaration order, 29 in all. That count returns in the array
// cases below.
constexpr const char* kAnnotationIdUnknown =
    "unknown field `annotationId`, expected one of `client_id`, `icon`, `end_arrow`, `action`, "
    "`stamp_text`, `stamp_shape`, `stamp_rotation`, `stamp_keep_proportion`, `stamp_template_id`, "
    "`stamp_template_version`, `annotation_id`, `subtype`, `rect`, `contents`, `author`, `color`, "
    "`fill`, `opacity`, `font_size`, `font_asset_id`, `border_width`, `points`, `ink`, "
    "`reply_to_id`, `image_asset_id`, `state`, `plain_text_confirmed`, `related_ids`, `schema`";

// Builds the array form with every slot null: 2 gives "[null,null]" and 0 gives "[]".
std::string patch_nulls(std::size_t n) {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) out += i == 0 ? "null" : ",null";
  return out + "]";
}

TEST(AnnotationPatch, ReadsShapesInBothForms) {
  // Slots count from 0, so 12 is `rect`, the thirteenth name in the list above. A field put in
  // before it shifts this index.
  const std::string rect_at_12 = [] {
    std::string out = "[";
    for (int i = 0; i < 29; ++i)
      out += std::string(i ? "," : "") + (i == 12 ? "[1,2,3,4]" : "null");
    return out + "]";
  }();
  // The strings made by patch_nulls live until this whole statement ends, which keeps their
  // c_str() pointers valid during the call.
  expect_outcomes<AnnotationPatch>({
      {"{}", "ok"},
      {R"({"action":"rename","subtype":"Polygon"})", "ok"},  // literals are the codec's
      {R"({"annotationId":"a"})", kAnnotationIdUnknown},
      {R"({"rect":[1,2,3]})", "invalid length 3, expected an array of length 4"},
      {R"({"rect":[1,2,3,4,5]})", "invalid length 5, expected fewer elements in array"},
      {R"({"rect":[1,true,3,4]})", "invalid type: boolean `true`, expected f64"},
      {R"({"rect":{}})", "invalid type: map, expected an array of length 4"},
      {R"({"color":[1,0.8,0,1]})", "invalid length 4, expected fewer elements in array"},
      {R"({"fill":null,"points":[],"ink":[[1,2,3,4],[]]})", "ok"},
      {R"({"ink":[10,20]})", "invalid type: integer `10`, expected a sequence"},
      {R"({"related_ids":["a",2]})", "invalid type: integer `2`, expected a string"},
      {R"({"stamp_keep_proportion":1})", "invalid type: integer `1`, expected a boolean"},
      // The first key in byte order is reported.
      {R"({"subtype":5,"author":7})", "invalid type: integer `7`, expected a string"},
      {patch_nulls(29).c_str(), "ok"},
      {rect_at_12.c_str(), "ok"},
      {patch_nulls(28).c_str(),
       "invalid length 28, expected struct AnnotationPatch with 29 elements"},
      {patch_nulls(30).c_str(), "invalid length 30, expected fewer elements in array"},
  });
  // "ok" above only tells that decoding passed; these two check that the values reached the right
  // field, with whole numbers read as doubles.
  EXPECT_EQ(decoded<AnnotationPatch>(rect_at_12).rect, (std::array<double, 4>{1, 2, 3, 4}));
  EXPECT_EQ(decoded<AnnotationPatch>(R"({"color":[1,0.8,0]})").color, (Rgb{1.0, 0.8, 0.0}));
}

// A null counts as unset and is dropped, while an empty list counts as set and is kept. Whole
// numbers in f64 fields come back with a decimal point, 10 as 10.0.
TEST(AnnotationPatch, WritesOnlyFieldsThatAreSetInDeclarationOrder) {
  const testing::RecordCase cases[] = {
      {"{}", "{}"},
      {R"({"fill":null})", "{}"},
      {R"({"subtype":"Ink","action":"create"})", R"({"action":"create","subtype":"Ink"})"},
      {R"({"rect":[10,20,110,60],"color":[0.75,0.12,0.12]})",
       R"({"rect":[10.0,20.0,110.0,60.0],"color":[0.75,0.12,0.12]})"},
      {R"({"points":[],"ink":[[1,2,3,4],[]]})", R"({"points":[],"ink":[[1.0,2.0,3.0,4.0],[]]})"},
      {R"({"contents":"a\"b\nc\u001f批注"})", R"({"contents":"a\"b\nc\u001f批注"})"},
  };
  for (const auto& [json, written] : cases) {
    EXPECT_EQ(base::encode_to_text(decoded<AnnotationPatch>(json)), written) << json;
  }
  // The keys are out of declaration order on purpose of no check here: what goes to the helper is
  // the decoded record, not this text.
  expect_text_round_trip(decoded<AnnotationPatch>(
      R"({"action":"delete","annotation_id":"a1","related_ids":["r1","r2"],"schema":"annotation/2",)"
      R"("stamp_rotation":-15.5,"plain_text_confirmed":false,"points":[0.1,0.2]})"));
}

}  // namespace
}  // namespace wendle::types
