/*
 * Checks how a VectorStyle is read from an object or an array of six elements and how it is
 * written as text. The first test decodes each input, compares the written text and sends the same
 * record through a text round trip; the second compares exact error messages. Fill and stroke may
 * be missing or null on reading, yet both keys are still written.
 */
#include "types/vector_style.hpp"

#include <gtest/gtest.h>

#include "record_cases.hpp"

namespace wendle::types {
namespace {

using testing::decoded;
using testing::expect_outcomes;

// The values are not held to a known set: the line style wavy and a lineCap of 7 are kept as
// given. The three inputs cover keys in order, keys shuffled with both colours absent, and the
// array form.
TEST(VectorStyle, WritesAllSixKeysWithMissingColoursAsNull) {
  const testing::RecordCase cases[] = {
      {R"({"fill":null,"stroke":[0,0,0,1],"strokeWidth":1,"lineStyle":"solid","lineCap":0,"lineJoin":0})",
       R"({"fill":null,"stroke":[0.0,0.0,0.0,1.0],"strokeWidth":1.0,"lineStyle":"solid","lineCap":0,"lineJoin":0})"},
      {R"({"lineJoin":2,"lineCap":7,"lineStyle":"wavy","strokeWidth":0.5})",
       R"({"fill":null,"stroke":null,"strokeWidth":0.5,"lineStyle":"wavy","lineCap":7,"lineJoin":2})"},
      {R"([[1,1,1,0.5],null,3,"dashed",1,1])",
       R"({"fill":[1.0,1.0,1.0,0.5],"stroke":null,"strokeWidth":3.0,"lineStyle":"dashed","lineCap":1,"lineJoin":1})"},
  };
  for (const auto& [json, written] : cases) {
    auto style = decoded<VectorStyle>(json);
    EXPECT_EQ(base::encode_to_text(style), written) << json;
    testing::expect_text_round_trip(style);
  }
}

// Missing fields are named in declaration order: with lineStyle and lineJoin both absent,
// lineStyle is named although lineJoin sorts first. Null is accepted for a colour but refused for
// lineCap.
TEST(VectorStyle, FieldErrorsInBothForms) {
  expect_outcomes<VectorStyle>({
      {R"({"stroke":[0,0,0],"strokeWidth":1,"lineStyle":"s","lineCap":0,"lineJoin":0})",
       "invalid length 3, expected an array of length 4"},
      {R"({"stroke":"red","strokeWidth":1,"lineStyle":"s","lineCap":0,"lineJoin":0})",
       "invalid type: string \"red\", expected an array of length 4"},
      {R"({"strokeWidth":1,"lineStyle":"s","lineCap":-1,"lineJoin":0})",
       "invalid value: integer `-1`, expected usize"},
      {R"({"strokeWidth":1,"lineStyle":"s","lineCap":1.0,"lineJoin":0})",
       "invalid type: floating point `1.0`, expected usize"},
      {R"({"strokeWidth":1,"lineStyle":"s","lineCap":null,"lineJoin":0})",
       "invalid type: null, expected usize"},
      {R"({"strokeWidth":"1","lineStyle":"s","lineCap":0,"lineJoin":0})",
       "invalid type: string \"1\", expected f64"},
      {R"({"strokeWidth":1,"lineStyle":"s","lineCap":0,"lineJoin":0,"dash":[]})",
       "unknown field `dash`, expected one of `fill`, `stroke`, `strokeWidth`, `lineStyle`, "
       "`lineCap`, `lineJoin`"},
      {R"({"strokeWidth":1,"lineCap":0})", "missing field `lineStyle`"},
      {R"([null,null,1,"solid",0])",
       "invalid length 5, expected struct VectorStyle with 6 elements"},
      {R"([null,null,1,"solid",0,0,0])", "invalid length 7, expected fewer elements in array"},
      {"\"solid\"", "invalid type: string \"solid\", expected struct VectorStyle"},
  });
}

}  // namespace
}  // namespace wendle::types
