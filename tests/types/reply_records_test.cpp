#include <gtest/gtest.h>

#include <string>

#include "base/json_text_reader.hpp"
#include "types/editor_session.hpp"
#include "types/editor_sidecar_health.hpp"
#include "types/editor_source_detail.hpp"
#include "types/source_delete_commit.hpp"
#include "types/system_font_response.hpp"
#include "types/word_layout_mode.hpp"

namespace wendle::types {
namespace {

template <class T>
std::string failure(const base::JsonResult<T>& result) {
  return result ? "ok" : result.error().display();
}

TEST(ReplyRecords, HealthFailuresCarryTheirPositions) {
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "missing field `status` at line 1 column 2"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"null", "invalid type: null, expected struct EditorSidecarHealth at line 1 column 4"},
      {"\xef\xbb\xbf{}", "expected value at line 1 column 1"},
      {R"({"status":5})", "invalid type: integer `5`, expected a string at line 1 column 11"},
      {R"({"status":"ok","status":"ok"})", "duplicate field `status` at line 1 column 23"},
      {R"(["ok","2.0","1"])",
       "invalid length 3, expected struct EditorSidecarHealth with 4 elements at line 1 column 16"},
      {R"(["ok","2.0","1","i","x"])", "trailing characters at line 1 column 21"},
      {R"(["ok","2.0","1","i",])", "trailing comma at line 1 column 21"},
      {R"({"status":"ok",})", "trailing comma at line 1 column 16"},
      {"{\"status\":\"ok\",\"protocolVersion\":\"2.0\",\"serviceVersion\":\"1\",\"instanceId\":"
       "\"i\"} x",
       "trailing characters at line 1 column 79"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(failure(parse_editor_sidecar_health(text)), expected) << text;
}

TEST(ReplyRecords, HealthAcceptsAnyKeyOrderEscapedKeysUnknownKeysAndTrailingSpace) {
  auto health = parse_editor_sidecar_health(
      "{\"instanceId\":\"i\",\"extra\":{\"a\":[1,null]},\"\\u0073tatus\":\"ok\",\"serviceVersion\":"
      "\"1\","
      "\"protocolVersion\":\"2.0\",\"extra\":true}\n");
  ASSERT_TRUE(health) << health.error().display();
  EXPECT_EQ(health->status, "ok");
  EXPECT_EQ(health->instance_id, "i");
}

TEST(ReplyRecords, SessionReadsBothFormsAndRoundTrips) {
  auto session = parse_editor_session(R"(["s1","d1","r1",3,1024])");
  ASSERT_TRUE(session);
  const std::string text = base::encode_to_text(*session);
  EXPECT_EQ(
      text,
      R"({"sessionId":"s1","documentId":"d1","artifactRevisionId":"r1","pageCount":3,"fileSize":1024})");
  auto back = base::decode_from_value<EditorSession>(*base::parse_json_value(text));
  ASSERT_TRUE(back);
  EXPECT_EQ(base::encode_to_value(*back), base::encode_to_value(*session));
  EXPECT_EQ(failure(parse_editor_session(R"(["s1","d1","r1",3])")),
            "invalid length 4, expected struct EditorSession with 5 elements at line 1 column 18");
  EXPECT_EQ(failure(parse_editor_session(R"(["s1","d1","r1",3,1,2])")),
            "trailing characters at line 1 column 21");
}

TEST(ReplyRecords, UnsignedFieldsRefuseEverythingButPlainIntegersInRange) {
  auto with_offset = [](std::string offset) {
    return parse_editor_source_detail(R"({"revision":"r","sourceId":"s","offset":)" + offset +
                                      R"(,"readOnly":false})");
  };
  EXPECT_TRUE(with_offset("0"));
  EXPECT_EQ(with_offset("18446744073709551615")->offset, 18446744073709551615u);
  const std::pair<const char*, const char*> refused[] = {
      {"2.5", "invalid type: floating point `2.5`, expected u64"},
      {"5.0", "invalid type: floating point `5.0`, expected u64"},
      {"1e3", "invalid type: floating point `1000.0`, expected u64"},
      {"-1", "invalid value: integer `-1`, expected u64"},
      {"-0", "invalid type: floating point `-0.0`, expected u64"},
      {"\"5\"", "invalid type: string \"5\", expected u64"},
      {"null", "invalid type: null, expected u64"},
      {"18446744073709551616",
       "invalid type: floating point `18446744073709552000.0`, expected u64"},
  };
  for (const auto& [offset, message] : refused)
    EXPECT_EQ(with_offset(offset).error().message, message) << offset;
}

TEST(ReplyRecords, SourceDetailOptionalFieldsAndPoints) {
  auto minimal =
      parse_editor_source_detail(R"({"revision":"r","sourceId":"s","offset":0,"readOnly":true})");
  ASSERT_TRUE(minimal);
  EXPECT_EQ(
      base::encode_to_text(*minimal),
      R"({"revision":"r","sourceId":"s","text":null,"textLength":null,"offset":0,"nextOffset":null,)"
      R"("origin":null,"locatePoint":null,"readOnly":true})");
  auto array = parse_editor_source_detail(R"(["r","s","t",4,0,null,[1,2.5],null,false])");
  ASSERT_TRUE(array) << array.error().display();
  EXPECT_EQ(array->origin, (base::Point{1.0, 2.5}));
  auto with_origin = [](std::string origin) {
    return failure(parse_editor_source_detail(
        R"({"revision":"r","sourceId":"s","offset":0,"readOnly":true,"origin":)" + origin + "}"));
  };
  EXPECT_EQ(with_origin("[1]"),
            "invalid length 1, expected an array of length 2 at line 1 column 70");
  EXPECT_EQ(with_origin("[1,2,3]"), "trailing characters at line 1 column 73");
  EXPECT_EQ(with_origin(R"({"x":1})"),
            "invalid type: map, expected an array of length 2 at line 1 column 67");
  EXPECT_EQ(with_origin("[1e400,2]"), "number out of range at line 1 column 73");
  EXPECT_EQ(
      failure(parse_editor_source_detail("[]")),
      "invalid length 0, expected struct EditorSourceDetail with 9 elements at line 1 column 2");
  EXPECT_EQ(failure(parse_editor_source_detail(R"({"text":null,"text":"a"})")),
            "duplicate field `text` at line 1 column 19");
}

TEST(ReplyRecords, SourceDeleteCommitIgnoresUndoFlags) {
  auto commit = parse_source_delete_commit(
      R"({"artifactRevisionId":"r2","modelRevision":7,"fileSize":10,"recoveryRequired":false,"canUndo":true,"canRedo":false})");
  ASSERT_TRUE(commit);
  EXPECT_EQ(commit->model_revision, 7u);
}

TEST(ReplyRecords, SystemFontList) {
  auto fonts = parse_system_font_response(
      R"({"fonts":[{"fontId":"f","family":"宋体","displayName":"宋体","aliases":["SimSun"],"cjkPreferred":true,"category":"song"}]})");
  ASSERT_TRUE(fonts) << fonts.error().display();
  EXPECT_EQ(fonts->fonts.at(0).aliases.at(0), "SimSun");
  EXPECT_TRUE(parse_system_font_response(R"({"fonts":[]})")->fonts.empty());
  EXPECT_EQ(failure(parse_system_font_response(R"({"fonts":null})")),
            "invalid type: null, expected a sequence at line 1 column 13");
  EXPECT_EQ(
      failure(parse_system_font_response(
          R"({"fonts":[{"fontId":"f","family":"a","displayName":"a","cjkPreferred":true,"category":"x"}]})")),
      "missing field `aliases` at line 1 column 90");
}

TEST(WordLayoutModeNames, MatchExactlyAndShowInvalidBytesReplaced) {
  EXPECT_EQ(match_word_layout_mode_bytes("exact"), WordLayoutMode::exact);
  EXPECT_EQ(match_word_layout_mode_bytes("dynamic"), WordLayoutMode::dynamic);
  EXPECT_EQ(match_word_layout_mode_bytes("Exact").error().code,
            "unknown variant `Exact`, expected `exact` or `dynamic`");
  EXPECT_EQ(match_word_layout_mode_bytes("a\xe2\x82z").error().code,
            "unknown variant `a\xef\xbf\xbdz`, expected `exact` or `dynamic`");
}

}  // namespace
}  // namespace wendle::types
