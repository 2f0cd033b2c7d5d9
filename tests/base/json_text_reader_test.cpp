/*
 * Checks the JSON reader in two modes: building a value tree with parse_json_value, and passing
 * over a value with ignore_value. Expected errors include line and column, so the cases also fix
 * where each fault is noticed. Reading limits nesting to 127 levels, keeps the kind of each number
 * and resolves escapes, while a skip checks syntax alone and has no depth limit. A JsonTextReader
 * keeps its place in the text, so the skip tests make a new one for each text.
 */
#include "base/json_text_reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace wendle::base {
namespace {

// Gives the full error with its position, or "ok" when the text parses.
std::string failure_of(std::string_view text) {
  auto value = parse_json_value(text);
  return value ? "ok" : value.error().display();
}

TEST(JsonTextReader, ReportsSyntaxErrorsWithTheirPositions) {
  // Columns count bytes from 1, and at the end of the text the column is the number of bytes read
  // on that line, hence 0 for empty text. An invalid byte in a string is reported at the closing
  // quote: in the three bytes of "\xff" with its quotes that is column 3. A line break starts the
  // column again, as the last case shows.
  const std::pair<const char*, const char*> cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"\xef\xbb\xbf{}", "expected value at line 1 column 1"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"nul!", "expected ident at line 1 column 4"},
      {"@", "expected value at line 1 column 1"},
      {"\"a\\q\"", "invalid escape at line 1 column 4"},
      {"\"\\u00g1\"", "invalid escape at line 1 column 6"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1.5e400", "number out of range at line 1 column 7"},
      {"1e99999999999", "number out of range at line 1 column 12"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"a\tb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"[\n1,\n2 3]", "expected `,` or `]` at line 3 column 3"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(failure_of(text), expected) << text;
}

TEST(JsonTextReader, KeepsNumberKindsAndTheLaterOfTwoEqualKeys) {
  // The value of "e" is 2^64, one more than the largest unsigned 64-bit integer, so it is kept as
  // a floating point number. A fraction or an exponent also makes a number floating point, even
  // when it is whole, as 5.0 and 1e3 are.
  auto value =
      parse_json_value(R"({"b":5,"a":-5,"c":5.0,"d":1e3,"e":18446744073709551616,"f":-0,"b":7})");
  ASSERT_TRUE(value) << value.error().display();
  EXPECT_TRUE((*value)["b"].is_number_unsigned());
  EXPECT_EQ((*value)["b"], 7);
  EXPECT_TRUE((*value)["a"].is_number_integer());
  EXPECT_TRUE((*value)["c"].is_number_float());
  EXPECT_TRUE((*value)["d"].is_number_float());
  EXPECT_TRUE((*value)["e"].is_number_float());
  EXPECT_TRUE((*value)["f"].is_number_float());
  // Negative zero compares equal to zero, so the sign bit has to be tested directly.
  EXPECT_TRUE(std::signbit((*value)["f"].get<double>()));
  EXPECT_EQ(value->begin().key(), "a");  // keys in byte order
  // A zero stays zero under a huge exponent, where 1e99999999999 is out of range.
  EXPECT_EQ(parse_json_value("0e99999999999")->get<double>(), 0.0);
}

TEST(JsonTextReader, ResolvesEscapesAndSurrogatePairs) {
  // The raw literal passes the backslashes on to the parser. The last two escapes form one
  // surrogate pair: 0x10000 + (0x3d << 10) + 0x200 gives U+1F600, which takes four bytes in UTF-8.
  auto value = parse_json_value(R"("\"\\\/\b\f\n\r\t\u4e2d\ud83d\ude00")");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->get<std::string>(), "\"\\/\b\f\n\r\t\xe4\xb8\xad\xf0\x9f\x98\x80");
}

TEST(JsonTextReader, ReadsAtMost127NestedLevels) {
  // Builds balanced brackets, so the depth is the sole reason a text can fail. At depth 128 the
  // error stands at the 128th opening bracket.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_json_value(nested(127)));
  EXPECT_EQ(failure_of(nested(128)), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonTextReader, RefusesAMillionOpeningBracketsWithoutRecursingIntoThem) {
  const std::string deep(1'000'000, '[');
  EXPECT_EQ(failure_of(deep), "recursion limit exceeded at line 1 column 128");
  // A skip spends no depth: it meets the end of the text instead.
  JsonTextReader skipper(deep);
  // The column shows that the skip passed over the whole million brackets before it failed.
  EXPECT_EQ(skipper.ignore_value().error().display(),
            "EOF while parsing a list at line 1 column 1000000");
}

TEST(JsonTextReader, SkipsValuesWithoutSpendingDepth) {
  // 1000 levels are far beyond the 127 that a read allows, yet the skip succeeds, and end() then
  // confirms that nothing is left over.
  std::string deep = std::string(1000, '[') + std::string(1000, ']');
  JsonTextReader reader(deep);
  EXPECT_TRUE(reader.ignore_value());
  EXPECT_TRUE(reader.end());
  JsonTextReader bad("[1,]");
  EXPECT_EQ(bad.ignore_value().error().display(), "expected value at line 1 column 4");
}

// Reading and skipping share one scanner; a skip checks syntax only, so the checks that concern a
// kept value pass, and a few texts differ where the skip meets the fault elsewhere.
TEST(JsonTextReader, SkippingChecksSyntaxOnlyWithItsOwnTexts) {
  // The expected outcome of one text, first when it is read into a tree and then when it is
  // skipped.
  struct Case {
    const char* text;
    const char* read;
    const char* skip;
  };
  // The skip gives "ok" for faults in the meaning of a value, such as invalid UTF-8, lone
  // surrogates and numbers out of range, since it keeps no value. An unknown escape or a missing
  // colon is a syntax fault and fails in both modes with the same text. For a control character
  // the modes name columns 3 and 2.
  const Case cases[] = {
      {"-", "EOF while parsing a value at line 1 column 1", "invalid number at line 1 column 1"},
      {"1.", "EOF while parsing a value at line 1 column 2", "invalid number at line 1 column 2"},
      {"1e", "EOF while parsing a value at line 1 column 2", "invalid number at line 1 column 2"},
      {"[1,]", "trailing comma at line 1 column 4", "expected value at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8",
       "key must be a string at line 1 column 8"},
      {"{\"a\":1,", "EOF while parsing a value at line 1 column 7",
       "EOF while parsing an object at line 1 column 7"},
      {"\"a\x01\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3", "ok"},
      {"{\"\xff\":1}", "invalid unicode code point at line 1 column 4", "ok"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7", "ok"},
      {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8", "ok"},
      {"1.5e400", "number out of range at line 1 column 7", "ok"},
      {"1e99999999999", "number out of range at line 1 column 12", "ok"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6", "expected `:` at line 1 column 6"},
      {"[[1 2]]", "expected `,` or `]` at line 1 column 5",
       "expected `,` or `]` at line 1 column 5"},
      {"\"\\q\"", "invalid escape at line 1 column 3", "invalid escape at line 1 column 3"},
  };
  for (const auto& [text, read, skip] : cases) {
    EXPECT_EQ(failure_of(text), read) << text;
    JsonTextReader reader(text);
    auto skipped = reader.ignore_value();
    EXPECT_EQ(skipped ? "ok" : skipped.error().display(), skip) << text;
  }
}

TEST(JsonTextReader, BuildsNestedTreesInPlace) {
  // The second "a" replaces the first one completely; the array [1,{"b":null}] leaves nothing
  // behind. Empty containers and several closings in a row check that the reader returns to the
  // right parent.
  auto value = parse_json_value(R"([{"a":[1,{"b":null}],"a":{"c":[[],{}]}},"x",[true,[false]]])");
  ASSERT_TRUE(value) << value.error().display();
  EXPECT_EQ(value->dump(), R"([{"a":{"c":[[],{}]}},"x",[true,[false]]])");
}

}  // namespace
}  // namespace wendle::base
