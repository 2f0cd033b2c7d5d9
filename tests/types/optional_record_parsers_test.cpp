// The optional record parses: null is absent, anything else the record, read at the position of
// an enclosing parse.
#include "types/optional_record_parsers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace wendle::types {
namespace {

// What reading the value at the start of `text` gives ("absent", "record" or the failure with its
// position) and what the reader stands at afterwards.
template <auto Parse>
std::string parse_outcome_of(std::string_view text) {
  base::JsonTextReader reader(text);
  auto read = Parse(reader);
  if (!read) return read.error().display();
  auto next = reader.peek_nonspace();
  return std::string(read->has_value() ? "record" : "absent") +
         (next ? std::string(" before ") + *next : " at the end");
}

constexpr auto kAccount = &parse_outcome_of<parse_optional_account_info>;
constexpr auto kWechat = &parse_outcome_of<parse_optional_wechat_login_payload>;
constexpr auto kUpgrade = &parse_outcome_of<parse_optional_upgrade>;
constexpr auto kBox = &parse_outcome_of<parse_optional_agent_source_box>;

TEST(OptionalRecordParsers, NullIsAbsentAndAnythingElseIsTheRecord) {
  const struct {
    std::string (*outcome)(std::string_view);
    const char* text;
    const char* outcome_text;
  } cases[] = {
      {kAccount, "null", "absent at the end"},
      {kAccount, " \t\r\n null \n}", "absent before }"},
      {kAccount, R"({"name":"n","id":{"k":1}},)", "record before ,"},
      {kAccount, "[null,null,null]", "record at the end"},
      {kWechat, R"({"ticket":"t","qrcode":"q"}})", "record before }"},
      {kWechat, R"(["t","q"])", "record at the end"},
      {kUpgrade, R"(["1.0",10,"b","https://d","p",false])", "record at the end"},
      {kBox, "[0,1.5,2,3] ]", "record before ]"},
      {kBox, "null,", "absent before ,"},
      // A misspelt or cut-off null.
      {kAccount, "nul}", "expected ident at line 1 column 4"},
      {kWechat, "nu", "EOF while parsing a value at line 1 column 2"},
      {kUpgrade, "\n  nill", "expected ident at line 2 column 4"},
      // The end of the text and values of another kind go to the record's parser.
      {kAccount, "", "EOF while parsing a value at line 1 column 0"},
      {kAccount, "   ", "EOF while parsing a value at line 1 column 3"},
      {kUpgrade, R"("1.0")",
       R"(invalid type: string "1.0", expected struct Upgrade at line 1 column 5)"},
      {kWechat, "true",
       "invalid type: boolean `true`, expected struct WechatLoginPayload at line 1 column 4"},
      {kBox, "7", "invalid type: integer `7`, expected struct AgentSourceBox at line 1 column 1"},
      {kBox, "  NULL", "expected value at line 1 column 3"},  // null is lower case only
      // The record's own faults, positioned.
      {kWechat, R"({"ticket":"t"})", "missing field `qrcode` at line 1 column 14"},
      {kBox, "[0,1,2]",
       "invalid length 3, expected struct AgentSourceBox with 4 elements at line 1 column 7"},
      {kUpgrade, R"({"version":"1","version":"2"})",
       "duplicate field `version` at line 1 column 24"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.outcome(c.text), c.outcome_text) << c.text;
}

TEST(OptionalRecordParsers, ReadTheRecordInFull) {
  base::JsonTextReader reader(R"({"ticket":"t1","qrcode":"data:image/png;base64,x","extra":[1]})");
  auto payload = parse_optional_wechat_login_payload(reader);
  ASSERT_TRUE(payload && *payload) << (payload ? "absent" : payload.error().display());
  EXPECT_EQ(**payload, (WechatLoginPayload{.ticket = "t1", .qrcode = "data:image/png;base64,x"}));
}

// A record holding an optional record reads its member by the same rules.
TEST(OptionalRecordParsers, AnEnclosingRecordReadsItsMemberAlike) {
  auto ref = [](std::string_view bbox) {
    auto read = base::decode_from_text<AgentSourceRef>(
        R"({"pageNumber":1,"artifactRevisionId":"r","bbox":)" + std::string(bbox) + "}");
    return read ? (read->bbox ? "box" : "no box") : read.error().display();
  };
  EXPECT_EQ(ref(" null "), "no box");
  EXPECT_EQ(ref("[1,2,3,4]"), "box");
  EXPECT_EQ(ref("nul"), "expected ident at line 1 column 52");
  EXPECT_EQ(ref(R"("b")"),
            R"(invalid type: string "b", expected struct AgentSourceBox at line 1 column 51)");
}

}  // namespace
}  // namespace wendle::types
