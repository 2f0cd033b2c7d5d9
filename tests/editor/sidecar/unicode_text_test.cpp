/*
 * Checks the UTF-8 helpers for trimming, cutting by characters and finding character boundaries,
 * whose results must never split a multi-byte character.
 */
#include "editor/sidecar/unicode_text.hpp"

#include <gtest/gtest.h>

#include "base/utf8.hpp"

namespace wendle::editor::sidecar {
namespace {

TEST(UnicodeText, TrimsEveryKindOfWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(base::trim_unicode_whitespace(
                " \t\r\n\v\f\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000"
                "a b\u3000c"
                "\u3000 \r\n"),
            "a b\u3000c");
  EXPECT_EQ(base::trim_unicode_whitespace("\u200b x \u200b"),
            "\u200b x \u200b");  // zero width space is not white space
  EXPECT_EQ(base::trim_unicode_whitespace(" \u3000 "), "");
}

TEST(UnicodeText, CutsByCharactersAndFindsBoundaries) {
  // The limit counts characters, not bytes: the three kept here take 3 + 3 + 1 = 7 bytes.
  EXPECT_EQ(first_characters("汉字ab", 3), "汉字a");
  EXPECT_EQ(first_characters("ab", 5), "ab");
  EXPECT_EQ(complete_prefix_length("ab\xe6\xb1"), 2u);      // an unfinished three-byte character
  EXPECT_EQ(complete_prefix_length("ab\xe6\xb1\x89"), 5u);  // a finished one
  // Offset 1 lies inside the three-byte character, so the answer is 3, where "x" starts.
  EXPECT_EQ(next_character_boundary("\xe6\xb1\x89x", 1), 3u);
}

}  // namespace
}  // namespace wendle::editor::sidecar
