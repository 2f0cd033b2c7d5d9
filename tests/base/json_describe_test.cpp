#include "base/json_describe.hpp"

#include <gtest/gtest.h>

namespace wendle::base {
namespace {

TEST(JsonDescribe, QuotesStringsShowingUnprintableCharactersAsCodePoints) {
  using namespace std::string_view_literals;
  const std::pair<std::string_view, const char*> cases[] = {
      {"ok", R"("ok")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\t\n\r\0"sv, R"("\t\n\r\0")"},
      {"\x01\x7f", R"("\u{1}\u{7f}")"},
      {"a\u00a0b", R"("a\u{a0}b")"},                          // no-break space
      {"\xe2\x80\x8b\xef\xbb\xbf", R"("\u{200b}\u{feff}")"},  // zero width space, byte order mark
      {"\xee\x80\x80", R"("\u{e000}")"},                      // private use
      {"\xe4\xb8\xad\xf0\x9f\x98\x80", "\"\xe4\xb8\xad\xf0\x9f\x98\x80\""},  // kept as they are
      // invalid bytes read as U+FFFD, one for each maximal invalid sequence
      {"a\xff\x62\xe4\xb8", "\"a\xef\xbf\xbd\x62\xef\xbf\xbd\""},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(debug_quoted(value), expected) << value;
}

}  // namespace
}  // namespace wendle::base
