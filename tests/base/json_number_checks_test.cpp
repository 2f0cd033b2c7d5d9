// The number checks of replies from outside, on trees parsed from text as the replies are: only
// integers within 2^53 - 1 pass, whatever form the text gives a larger or fractional number.
#include "base/json_number_checks.hpp"

#include <gtest/gtest.h>

#include "base/json_text_reader.hpp"

namespace wendle::base {
namespace {

// Unwraps the parse result without checking it, so the text given here must be valid JSON.
JsonValue number_tree(const char* text) { return *parse_json_value(text); }

TEST(JsonNumberChecks, OnlyIntegersWithinTwoToTheFiftyThreeAreSafe) {
  // The bound is inclusive: 9007199254740991 passes, and 9007199254740992, one more, fails with
  // either sign. The same digits inside a string pass, since the check concerns numbers. -0 fails
  // because the reader keeps it as a floating point number.
  const std::pair<const char*, bool> cases[] = {
      {R"({"a":[1,2,9007199254740991]})", true},
      {"-9007199254740991", true},
      {R"({"a":"9007199254740992","b":null,"c":[true,{}]})", true},
      {R"({"a":9007199254740992})", false},
      {R"({"a":-9007199254740992})", false},
      {R"({"a":1.0})", false},
      {"[[[1e2]]]", false},
      {"18446744073709551615", false},
      {"-0", false},
  };
  for (const auto& [text, safe] : cases)
    EXPECT_EQ(check_json_safe_integers(number_tree(text)), safe) << text;
}

TEST(JsonNumberChecks, PositiveIntegersAreWrittenWithoutSignFractionOrExponent) {
  // An empty array passes, having no element to fail. 1e1 equals ten but is refused for its
  // written form, and a value that is not an array gives false.
  const std::pair<const char*, bool> cases[] = {
      {"[]", true},     {"[1,2,5]", true},   {"[0]", false},  {"[-2]", false}, {"[1.5]", false},
      {"[1e1]", false}, {R"(["1"])", false}, {"null", false}, {"{}", false},
  };
  for (const auto& [text, all] : cases) {
    const JsonValue value = number_tree(text);
    EXPECT_EQ(all_positive_integers(&value), all) << text;
  }
  // A null pointer is an accepted argument and counts as a failed check.
  EXPECT_FALSE(all_positive_integers(nullptr));
}

TEST(JsonNumberChecks, IntegersAreTakenOnlyAsWrittenAndWithinRange) {
  EXPECT_EQ(json_signed_integer(number_tree("-3")), -3);
  EXPECT_EQ(json_signed_integer(number_tree("9223372036854775807")), INT64_MAX);
  // One above INT64_MAX: the result is empty, not a wrapped negative number.
  EXPECT_EQ(json_signed_integer(number_tree("9223372036854775808")), std::nullopt);
  EXPECT_EQ(json_signed_integer(number_tree("17.0")), std::nullopt);
  EXPECT_EQ(json_signed_integer(number_tree(R"("17")")), std::nullopt);
  EXPECT_EQ(json_unsigned_integer(number_tree("18446744073709551615")), UINT64_MAX);
  EXPECT_EQ(json_unsigned_integer(number_tree("-1")), std::nullopt);
  // The value is stored as signed here, unlike a parsed 9, and still converts because it is not
  // negative.
  EXPECT_EQ(json_unsigned_integer(JsonValue(std::int64_t{9})), 9u);
}

}  // namespace
}  // namespace wendle::base
