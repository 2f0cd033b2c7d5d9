/*
 * Covers the three records that carry text edits: the preflight of one text, the preview of a list
 * of operations, and the source text check. Each is read from JSON values and written back, with
 * exact error strings as the expected results; the preflight is also read from raw text, where
 * errors gain a position. Strictness differs between them: preflight and preview skip unknown keys
 * at their top level, while the source text check and the operations' nested records refuse them.
 * Each record can also be read from a positional array.
 */
#include "types/text_edit_requests.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "record_io_cases.hpp"

namespace wendle::types {
namespace {

using testing::expect_io_outcomes;
using testing::expect_io_written;
using testing::expect_text_outcomes;

// An object of the five required keys and the members `more` (each with its leading comma).
std::string preflight_text(std::string_view more = "") {
  // The literal leaves the object open so that `more` can extend it before the closing brace is
  // added. `more` is turned into a string first because a literal and a string view cannot be
  // joined with `+`.
  return R"({"page":0,"bbox":[0,0,10,10],"text":"t","fontAssetId":"f","fontSize":12)" +
         std::string(more) + "}";
}

TEST(TextPreflightRequest, ChecksEachFieldInByteOrderAndIgnoresUnknownKeys) {
  // Wrong kind and wrong size are told apart: 90.5 is an invalid type for `rotation`, whereas
  // 3000000000 is an integer above the i32 limit of 2147483647 and so an invalid value. Missing
  // fields are reported in declaration order, so an object with just `page` and `bbox` names
  // `text`. A bad entry still wins over a missing one, as with the string `fontSize` in an object
  // that lacks `text`. The array form needs all ten places, null included.
  expect_io_outcomes<TextPreflightRequest>({
      {preflight_text(), "ok"},
      {preflight_text(R"(,"comment":[1,{"a":null}],"zz":null,"Page":"x")"), "ok"},
      {preflight_text(R"(,"overflow":"wrap","rotation":null,"origin":null)"), "ok"},
      {R"({"page":0,"bbox":[1,2,3],"text":"t","fontAssetId":"f","fontSize":1})",
       "invalid length 3, expected an array of length 4"},
      {R"({"page":0,"bbox":[1,2,3,4,5],"text":"t","fontAssetId":"f","fontSize":1})",
       "invalid length 5, expected fewer elements in array"},
      {R"({"page":0,"bbox":[1,"2",3,4],"text":"t","fontAssetId":"f","fontSize":1})",
       "invalid type: string \"2\", expected f64"},
      {preflight_text(R"(,"rotation":90)"), "ok"},
      {preflight_text(R"(,"rotation":90.5)"), "invalid type: floating point `90.5`, expected i32"},
      {preflight_text(R"(,"rotation":3000000000)"),
       "invalid value: integer `3000000000`, expected i32"},
      {R"({"page":-1,"bbox":[0,0,1,1],"text":"t","fontAssetId":"f","fontSize":1})",
       "invalid value: integer `-1`, expected usize"},
      {R"({"page":1.5,"bbox":[0,0,1,1],"text":"t","fontAssetId":"f","fontSize":1})",
       "invalid type: floating point `1.5`, expected usize"},
      // `bbox` sorts before `page`; every entry is judged before the missing fields.
      {R"({"page":-1,"bbox":"x"})", "invalid type: string \"x\", expected an array of length 4"},
      {R"({"page":0,"bbox":[0,0,1,1],"fontAssetId":"f","fontSize":"12"})",
       "invalid type: string \"12\", expected f64"},
      {preflight_text(R"(,"lineHeight":"1.2")"), "invalid type: string \"1.2\", expected f64"},
      {preflight_text(R"(,"origin":[1])"), "invalid length 1, expected an array of length 2"},
      {preflight_text(R"(,"overflow":false)"), "invalid type: boolean `false`, expected a string"},
      {R"({"Page":0,"bbox":[0,0,1,1],"text":"t","fontAssetId":"f","fontSize":1})",
       "missing field `page`"},
      {R"({"page":0,"bbox":[0,0,1,1]})", "missing field `text`"},
      {R"([0,[0,0,1,1],"t","f",12,null,null,null,null,null])", "ok"},
      {R"([0,[0,0,1,1],"t","f",12,1.2,-90,[1,2],15,"reject"])", "ok"},
      {R"([0,[0,0,1,1],"t","f",12,null,null,null,null])",
       "invalid length 9, expected struct TextPreflightRequest with 10 elements"},
      {R"([0,[0,0,1,1],"t","f",12,null,null,null,null,null,null])",
       "invalid length 11, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct TextPreflightRequest"},
  });
}

TEST(TextPreflightRequest, WritesTheFieldsGivenInDeclarationOrderWithoutOrigin) {
  // In the array row the eighth place is `origin`, given as null, so 15 lands in `angleDegrees`
  // and `reject` in `overflow`. Whole numbers such as 12 gain a decimal part in the floating
  // fields, while `page` and `rotation` remain integers.
  expect_io_written<TextPreflightRequest>({
      {R"({"fontSize":12,"fontAssetId":"f","text":"t","bbox":[0,0,10,10],"page":0,"x":[]})",
       R"({"page":0,"bbox":[0.0,0.0,10.0,10.0],"text":"t","fontAssetId":"f","fontSize":12.0})"},
      {R"([2,[0,0,1,1],"t","f",12,1.25,-90,null,15,"reject"])",
       R"({"page":2,"bbox":[0.0,0.0,1.0,1.0],"text":"t","fontAssetId":"f","fontSize":12.0,)"
       R"("lineHeight":1.25,"rotation":-90,"angleDegrees":15.0,"overflow":"reject"})"},
  });
  // `origin` is read, and left out of the body.
  auto with_origin = RecordIo<TextPreflightRequest>::from_value(
      testing::json(preflight_text(R"(,"origin":[1.5,2])")));
  // The next checks dereference the result, so a failed reading has to end the test here.
  ASSERT_TRUE(with_origin);
  // Confirms that the point was stored; without this, the body below would look the same if the
  // reader had simply ignored the key.
  EXPECT_EQ(with_origin->origin, (base::Point{1.5, 2}));
  EXPECT_EQ(
      RecordIo<TextPreflightRequest>::to_text(*with_origin),
      R"({"page":0,"bbox":[0.0,0.0,10.0,10.0],"text":"t","fontAssetId":"f","fontSize":12.0})");
}

TEST(TextPreflightRequest, FailuresReadFromTextCarryTheirPositions) {
  // The column marks where reading stopped: the closing quote of the repeated key, the fifth box
  // number at column 18, or the bracket at column 15 that ends a box too early. An overlong box is
  // worded differently here than when read from a value, as `trailing characters` rather than a
  // length. The last row ends at the closing brace in column 29, because a missing field is known
  // only once the object is complete.
  expect_text_outcomes<TextPreflightRequest>({
      {R"({"page":0,"page":1})", "duplicate field `page` at line 1 column 16"},
      {R"({"bbox":[1,2,3,4,5]})", "trailing characters at line 1 column 18"},
      {R"({"bbox":[1,2,3]})",
       "invalid length 3, expected an array of length 4 at line 1 column 15"},
      {"{\n\"rotation\":1.5}",
       "invalid type: floating point `1.5`, expected i32 at line 2 column 14"},
      {R"({"Page":{"a":[1,2]},"page":0})", "missing field `bbox` at line 1 column 29"},
  });
}

TEST(TextPreviewRequest, TakesAnOrderedListOfOperations) {
  // In the array form the outer brackets are the record and the inner ones its list, so `[[]]` is
  // a request with no operations, while `[]` lacks its only element. Unknown keys are tolerated
  // beside `operations`, as `note` shows, but not inside a table border, where `colour` is
  // refused.
  expect_io_outcomes<TextPreviewRequest>({
      {R"({"operations":[],"note":{"any":[null]}})", "ok"},
      {R"({"operations":null})", "invalid type: null, expected a sequence"},
      {R"({"operations":{}})", "invalid type: map, expected a sequence"},
      {"{}", "missing field `operations`"},
      {R"({"operations":["update"]})",
       "invalid type: string \"update\", expected struct TextPreviewOperation"},
      // The first failing element ends the reading.
      {R"({"operations":[{"page":-1},{"pageId":1}]})",
       "invalid value: integer `-1`, expected usize"},
      {R"({"operations":[{},{"table":{"border":{"colour":[0,0,0,1]}}}]})",
       "unknown field `colour`, expected one of `color`, `width`, `lineStyle`, `scope`"},
      {"[[]]", "ok"},
      {"[]", "invalid length 0, expected struct TextPreviewRequest with 1 element"},
      {"[[],[]]", "invalid length 2, expected fewer elements in array"},
      {"5", "invalid type: integer `5`, expected struct TextPreviewRequest"},
  });
  // Operations stay in the order given, since the list is a sequence, but the keys within each one
  // are put in a fixed order: `text` given first comes out after `operation`.
  expect_io_written<TextPreviewRequest>({
      {R"({"operations":[]})", R"({"operations":[]})"},
      {"[[]]", R"({"operations":[]})"},
      {R"({"operations":[{"text":"b","operation":"update"},{"operation":"delete"}]})",
       R"({"operations":[{"operation":"update","text":"b"},{"operation":"delete"}]})"},
  });
}

TEST(SourceTextCheckRequest, RefusesUnknownKeysAndWritesTheOperationsKeyWheneverPresent) {
  // Both `operation` and `operations` may be null, unlike the required list of the preview
  // request. An operation given as `{}` is fine because its members are optional, but `[]` is
  // taken as its positional form, which needs all 53 places, and so fails with length 0.
  expect_io_outcomes<SourceTextCheckRequest>({
      {R"({"expectedRevision":"r","operation":{},"operations":[{}]})", "ok"},
      {R"({"expectedRevision":"r","operationz":[]})",
       "unknown field `operationz`, expected one of `expectedRevision`, `operation`, "
       "`operations`"},
      {R"({"operation":"update","expectedRevision":"r"})",
       "invalid type: string \"update\", expected struct TextPreviewOperation"},
      {R"({"expectedRevision":"r","operations":"x"})",
       "invalid type: string \"x\", expected a sequence"},
      {R"({"expectedRevision":null})", "invalid type: null, expected a string"},
      {R"({"operation":{}})", "missing field `expectedRevision`"},
      {R"(["r",null,null])", "ok"},
      {R"(["r",{},[{}]])", "ok"},
      {R"(["r",[],null])",
       "invalid length 0, expected struct TextPreviewOperation with 53 elements"},
      {R"(["r",5,null])", "invalid type: integer `5`, expected struct TextPreviewOperation"},
      {R"(["r",null])", "invalid length 2, expected struct SourceTextCheckRequest with 3 elements"},
      {R"(["r",null,null,null])", "invalid length 4, expected fewer elements in array"},
  });
  // Null and absent are the same once read, so both lose their key, while an empty list stays as
  // `[]`. The last row shows that the written order does not depend on the order of the input.
  expect_io_written<SourceTextCheckRequest>({
      {R"({"expectedRevision":"r"})", R"({"expectedRevision":"r"})"},
      {R"({"expectedRevision":"r","operation":null,"operations":null})",
       R"({"expectedRevision":"r"})"},
      {R"({"expectedRevision":"r","operations":[]})",
       R"({"expectedRevision":"r","operations":[]})"},
      {R"({"operations":[{"page":1}],"operation":{"text":"x"},"expectedRevision":"r"})",
       R"({"expectedRevision":"r","operation":{"text":"x"},"operations":[{"page":1}]})"},
  });
}

}  // namespace
}  // namespace wendle::types
