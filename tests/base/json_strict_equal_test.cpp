// Strict JSON equality, as the metered service compares versions: the kind of a number counts.
#include "base/json_strict_equal.hpp"

#include <gtest/gtest.h>

#include "base/json_text_reader.hpp"

namespace wendle::base {
namespace {

JsonValue equal_tree(const char* text) { return *parse_json_value(text); }

TEST(JsonStrictEqual, NumbersOfAnotherKindDifferEvenWhereTheLibrarySaysEqual) {
  ASSERT_TRUE(equal_tree("4") == equal_tree("4.0"));  // what the library says
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"4", "4", true},
      {"4", "4.0", false},
      {"4", R"("4")", false},
      {"4.0", "4.00", true},
      {"-3", "-3", true},
      {"0", "-0", false},
      {"null", "null", true},
      {"null", "0", false},
      {R"([1,{"a":[2]}])", R"([1,{"a":[2]}])", true},
      {R"([1,{"a":[2]}])", R"([1,{"a":[2.0]}])", false},
      {R"({"a":1})", R"({"a":1,"b":null})", false},
      {R"({"a":1})", R"({"b":1})", false},
      {R"("x")", R"("X")", false},
  };
  for (const auto& [a, b, equal] : cases) {
    EXPECT_EQ(json_strict_equal(equal_tree(a), equal_tree(b)), equal) << a << " " << b;
    EXPECT_EQ(json_strict_equal(equal_tree(b), equal_tree(a)), equal) << b << " " << a;
  }
  // A signed integer made in code equals the unsigned one parsed from the same digits.
  EXPECT_TRUE(json_strict_equal(JsonValue(std::int64_t{4}), equal_tree("4")));
}

TEST(JsonStrictEqual, AMissingMemberCountsAsNull) {
  const JsonValue object = equal_tree(R"({"a":1})");
  EXPECT_EQ(json_member_or_null(object, "a"), JsonValue(1));
  EXPECT_TRUE(json_member_or_null(object, "b").is_null());
  EXPECT_TRUE(json_member_or_null(equal_tree("[1]"), "a").is_null());
}

}  // namespace
}  // namespace wendle::base
