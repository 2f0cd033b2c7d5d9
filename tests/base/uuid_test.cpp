/*
 * Pins the fixed bits of version 4 identifiers with known input, then checks drawn ones by pattern
 * and uniqueness, since their value cannot be foretold.
 */
#include "base/uuid.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "base/random_bytes.hpp"

namespace wendle::base {
namespace {

TEST(RandomBytes, GivesTheCountAskedFor) {
  // A count of zero must succeed with an empty result, not fail.
  for (std::size_t count : {0u, 1u, 32u, 1000u}) {
    auto bytes = random_bytes(count);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), count);
  }
  // Two 32-byte draws that agree would mean the generator is not random.
  EXPECT_NE(*random_bytes(32), *random_bytes(32));
}

TEST(Uuid, SetsVersionAndVariantAndKeepsOtherBits) {
  std::array<std::uint8_t, 16> ones;
  ones.fill(0xff);
  // Byte 6 goes from 0xff to 0x4f and byte 8 from 0xff to 0xbf; the zero input below gives 0x40
  // and 0x80. Together they show that the other bits survive both as ones and as zeros.
  EXPECT_EQ(Uuid::from_random_bytes(ones).hyphenated(), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  std::array<std::uint8_t, 16> zeros{};
  EXPECT_EQ(Uuid::from_random_bytes(zeros).hex(), "00000000000040008000000000000000");
}

TEST(Uuid, RandomTextFormsAreVersion4AndUnique) {
  const std::regex hyphenated(
      "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  const std::regex compact("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
  std::set<std::string> seen;
  for (int i = 0; i < 4000; ++i) {
    auto text = new_uuid_text();
    auto hex = new_uuid_hex();
    ASSERT_TRUE(text.has_value() && hex.has_value());
    ASSERT_TRUE(std::regex_match(*text, hyphenated)) << *text;
    ASSERT_TRUE(std::regex_match(*hex, compact)) << *hex;
    seen.insert(*text);
    seen.insert(*hex);
  }
  // Each round adds one text of each form, and the two forms can never be equal, so a smaller set
  // means a repeated identifier.
  EXPECT_EQ(seen.size(), 8000u);
}

TEST(Uuid, BothFormsHoldTheSameDigits) {
  auto id = Uuid::random_v4();
  ASSERT_TRUE(id.has_value());
  std::string without_hyphens = id->hyphenated();
  std::erase(without_hyphens, '-');
  EXPECT_EQ(without_hyphens, id->hex());
}

}  // namespace
}  // namespace wendle::base
