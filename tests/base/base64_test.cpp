#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wendle::base {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, Rfc4648VectorsRoundTrip) {
  const std::pair<std::string_view, std::string_view> vectors[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(plain), encoded);
    auto decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded.has_value()) << encoded;
    EXPECT_EQ(*decoded, bytes_of(plain)) << encoded;
  }
}

TEST(Base64, AllByteValuesRoundTripWithTheStandardAlphabet) {
  std::vector<std::uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  const std::string text = base64_encode(all);
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  EXPECT_EQ(base64_decode(text), all);
}

TEST(Base64, RejectsAnythingButCanonicalPaddedText) {
  for (std::string_view bad : {
           "Zg",        // padding missing
           "Zg=",       // length not a multiple of four
           "Zm9v\n",    // line break
           "Zm 9v",     // space inside
           "Zm9v====",  // a whole group of padding
           "Z===",      // three padding characters
           "Zg==Zg==",  // padding before the end
           "Zm=v",      // padding inside a group
           "Zh==",      // unused bits of one-byte group set
           "Zm9=",      // unused bits of two-byte group set
           "Zm9-",      // URL-safe alphabet
           "Zm9_",
           "Zm\xc3\xa9",  // non-ASCII
       }) {
    auto decoded = base64_decode(bad);
    ASSERT_FALSE(decoded.has_value()) << bad;
    EXPECT_EQ(decoded.error().code, kBase64Invalid);
  }
}

}  // namespace
}  // namespace wendle::base
