/*
 * Compares two ways of writing a double as text: the JSON form, which switches to an exponent for
 * very large and very small values, and the plain form, which writes out every digit.
 */
#include "base/float_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wendle::base {
namespace {

TEST(FloatFormat, JsonFormKeepsAFractionInPlainRangeAndSignsExponentsOutside) {
  // The upper switch lies between 9999999999999998.0, still plain, and 1e16.
  const std::pair<double, const char*> cases[] = {
      {2.0, "2.0"},
      {0.1, "0.1"},
      {3, "3.0"},
      {0.5, "0.5"},
      {1e-5, "0.00001"},
      {123456.75, "123456.75"},
      {1e-7, "1e-7"},
      {1e21, "1e+21"},
      {1e16, "1e+16"},
      {0.00000015, "1.5e-7"},
      {2.5e20, "2.5e+20"},
      {9999999999999998.0, "9999999999999998.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-12.5, "-12.5"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_json_double(value), text) << value;
}

TEST(FloatFormat, PlainFormNeverUsesAnExponent) {
  // 2^64 keeps the shortest digits that identify the double, 18446744073709552, and is then filled
  // up with zeros.
  const std::pair<double, const char*> cases[] = {
      {2.0, "2.0"},
      {1e21, "1000000000000000000000.0"},
      {1e-7, "0.0000001"},
      {18446744073709551616.0, "18446744073709552000.0"},
      {-0.0, "-0.0"},
      {0.25, "0.25"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "NaN"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_plain_double(value), text) << value;
}

}  // namespace
}  // namespace wendle::base
