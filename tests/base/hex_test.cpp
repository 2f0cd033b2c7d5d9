// The hexadecimal digit checks that guard digests, asset ids and escapes: exactly the 22 digits
// pass, with their values, and no byte next to a digit range or above ASCII slips through.
#include "base/hex.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wendle::base {
namespace {

TEST(HexDigits, OnlyTheTwentyTwoDigitsPassWithTheirValues) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    const auto lower = kLowerHexDigits.find(c);
    const auto upper = kUpperHexDigits.find(c);
    const int expected = lower != std::string_view::npos   ? static_cast<int>(lower)
                         : upper != std::string_view::npos ? static_cast<int>(upper)
                                                           : -1;
    SCOPED_TRACE(byte);
    EXPECT_EQ(hex_digit_value(c), expected);
    EXPECT_EQ(is_hex_digit(c), expected >= 0);
    EXPECT_EQ(is_lower_hex_digit(c), lower != std::string_view::npos);
  }
  EXPECT_TRUE(is_hex_text("09afAF"));
  EXPECT_FALSE(is_lower_hex_text("09afAF"));
  EXPECT_FALSE(is_hex_text("0g"));
  EXPECT_TRUE(is_lower_hex_text(to_hex(std::string_view{"\x00\xff", 2})));
}

TEST(HexDigits, ADigestIsSixtyFourDigits) {
  const std::string lower(64, 'a');
  const std::string upper(64, 'A');
  EXPECT_TRUE(is_sha256_hex(lower));
  EXPECT_TRUE(is_sha256_hex(upper));
  EXPECT_TRUE(is_lower_sha256_hex(lower));
  EXPECT_FALSE(is_lower_sha256_hex(upper));
  for (const std::string& text :
       {std::string(63, 'a'), std::string(65, 'a'), std::string{}, std::string(63, 'a') + "g"}) {
    EXPECT_FALSE(is_sha256_hex(text)) << text;
    EXPECT_FALSE(is_lower_sha256_hex(text)) << text;
  }
}

}  // namespace
}  // namespace wendle::base
