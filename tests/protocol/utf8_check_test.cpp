// The string field check skips ASCII a whole text or eight bytes at a time; wherever a sequence
// falls relative to those blocks, the verdict must be the one of the sequence itself.
#include "protocol/utf8_check.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using wendle::protocol::is_utf8;

bool checked(const std::string& text) {
  return is_utf8(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

struct Sequence {
  std::string_view bytes;
  bool valid;
};

constexpr Sequence kSequences[] = {
    {"", true},
    {"\xC3\xA9", true},
    {"\xE4\xB8\xAD", true},
    {"\xF0\x9F\x98\x80", true},
    {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
    {"\xC3", false},             // cut short
    {"\xE4\xB8", false},
    {"\xF0\x9F\x98", false},
    {"\x80", false},  // a continuation byte alone
    {"\xFF", false},
    {"\xC0\x80", false},  // overlong
    {"\xE0\x80\x80", false},
    {"\xF0\x80\x80\x80", false},
    {"\xED\xA0\x80", false},      // a surrogate
    {"\xF4\x90\x80\x80", false},  // above U+10FFFF
    {"\xC3\x28", false},
};

TEST(Utf8Check, JudgesASequenceTheSameWhereverItFallsInARunOfAscii) {
  for (const auto& sequence : kSequences) {
    for (std::size_t before = 0; before <= 17; ++before) {
      for (const std::size_t after : {0, 1, 7, 8, 9}) {
        const std::string text =
            std::string(before, 'a') + std::string{sequence.bytes} + std::string(after, 'b');
        EXPECT_EQ(checked(text), sequence.valid)
            << "sequence " << testing::PrintToString(std::string{sequence.bytes}) << " after "
            << before << " and before " << after << " ASCII bytes";
      }
    }
  }
}

TEST(Utf8Check, JudgesEveryCharacterOfAMixedText) {
  EXPECT_TRUE(checked("Invoice \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 2024-03-18 page"));
  EXPECT_FALSE(checked("Invoice \xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xE6\x96 2024-03-18 page"));
}

}  // namespace
