/*
 * Pins how an icon search or lookup request is read, from a value tree and from text. All five
 * fields may be missing or null, yet unknown keys are refused, so a misspelt key can't pass as an
 * unset one. The same failures are checked with and without a position, depending on the route.
 */
#include "types/iconify_request.hpp"

#include <gtest/gtest.h>

#include <string>

#include "record_io_cases.hpp"

namespace wendle::types {
namespace {

using testing::expect_io_outcomes;
using testing::expect_text_outcomes;

// Shared by both tests, since the text route only adds a position to the same message.
constexpr const char* kUnknownSize =
    "unknown field `size`, expected one of `query`, `prefix`, `style`, `offset`, `name`";

// Null counts as not given, but the array form must still have five elements, so unset fields need
// an explicit null there. The offset must be a whole number: 1.0 is refused as well as -1.
TEST(IconifyRequest, EveryFieldIsOptionalAndUnknownKeysAreRefused) {
  expect_io_outcomes<IconifyRequest>({
      {"{}", "ok"},
      {R"({"query":"home","prefix":"","style":"all","offset":0})", "ok"},
      {R"({"name":"mdi:home","query":"ignored"})", "ok"},
      {R"({"query":"home","size":24})", kUnknownSize},
      {R"({"offset":-1})", "invalid value: integer `-1`, expected usize"},
      {R"({"offset":1.0})", "invalid type: floating point `1.0`, expected usize"},
      {R"({"query":null,"offset":null,"name":null})", "ok"},
      {R"({"query":5})", "invalid type: integer `5`, expected a string"},
      {"[null,null,null,null,null]", "ok"},
      {R"(["home","tabler","outline",48,null])", "ok"},
      {"[null,null,null,null]", "invalid length 4, expected struct IconifyRequest with 5 elements"},
      {"[null,null,null,null,null,null]", "invalid length 6, expected fewer elements in array"},
      {"5", "invalid type: integer `5`, expected struct IconifyRequest"},
  });
  // An empty object must equal a request built without arguments, so reading leaves no trace of
  // which keys were present.
  auto empty = RecordIo<IconifyRequest>::from_value(testing::json("{}"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, IconifyRequest{});
}

// Both errors are raised at the end of the offending key, before its value is read: the second
// `name` ends at column 18 and `size` at column 7.
TEST(IconifyRequest, FailuresReadFromTextCarryTheirPositions) {
  expect_text_outcomes<IconifyRequest>({
      {R"({"name":"a","name":"b"})", "duplicate field `name` at line 1 column 18"},
      {R"({"size":1})", std::string(kUnknownSize) + " at line 1 column 7"},
  });
}

}  // namespace
}  // namespace wendle::types
