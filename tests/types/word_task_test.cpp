/*
 * Checks the readers and writers of the word task, with its nested files, quality report, warnings
 * and mappings, and of the style receipt and export result. Builders make one complete task as
 * JSON, and each test changes a copy, dumps it to text and hands it to parse_word_task. Failures
 * are compared by their full message; successful records are encoded again and compared with the
 * starting JSON. Both the object form and the array form, where position replaces the key, are
 * covered.
 */
#include "types/word_task.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "reply_cases.hpp"
#include "types/word_export_result.hpp"
#include "types/word_style.hpp"

namespace wendle::types::word_task_test {

using Json = nlohmann::json;

const Json kWarning = {{"code", "w1"}, {"page", 0}, {"message", "样式参考缺少标题样式"}};
const Json kMapping = {{"sourceId", "src-1"}, {"sourcePage", 2}, {"strategy", "text"}};

Json quality() {
  // The braces around kWarning and kMapping make one-element arrays, which is why other cases can
  // index `[0]` inside them.
  return {{"generation", "generated"},     {"content", "pass"},      {"visual", "unverified"},
          {"visualReason", "no renderer"}, {"mode", "preserve"},     {"rasterPages", 0},
          {"editableCharacters", 120},     {"knownCharacters", 130}, {"warnings", {kWarning}},
          {"sourceMappings", {kMapping}},  {"ruleVersion", "r1"}};
}

Json word_file() {
  return {{"fileId", "word-file-1"},
          {"suggestedName", "报告.docx"},
          {"mimeType", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
          {"size", 20480},
          {"sha256", std::string(64, 'a')},
          {"sourcePages", {1, 2}},
          {"exportStatus", "not_exported"}};
}

// A complete task in the object form, every key in declaration order.
Json task() {
  // nlohmann::json sorts object keys, so dump() begins with `artifactRevisionId` whatever the
  // order here. The reader therefore gets the keys out of declaration order.
  return {{"schemaVersion", 1},
          {"taskId", "conversion-1"},
          {"outputSetId", "set-1"},
          {"format", "word"},
          {"mode", "preserve"},
          {"artifactRevisionId", "revision-1-1"},
          {"sourceSha256", std::string(64, '0')},
          {"selectedPages", {1, 2}},
          {"stage", "ready"},
          {"generation", "generated"},
          {"exportStatus", "not_exported"},
          {"files", {word_file()}},
          {"expiresInSeconds", 600},
          {"reasonCode", "conversion_rotated_text"},
          {"quality", quality()}};
}

// The same task in the array form, reason code and quality report as given.
Json task_array(const Json& reason_code, const Json& quality_report) {
  // Position alone tells the reader which field a value belongs to, so this order must follow the
  // declaration. A null still takes up a place: with both arguments null the array keeps its 15
  // elements. The file inside stays in object form, so the two forms can be mixed.
  return Json::array({1, "conversion-1", "set-1", "word", "preserve", "revision-1-1",
                      std::string(64, '0'), Json{1, 2}, "ready", "generated", "not_exported",
                      Json::array({word_file()}), 600, reason_code, quality_report});
}

// Takes the object by value, so the caller's JSON is untouched and calls can be nested to change
// several keys. A key that is already there is replaced; a new one is added.
Json with(Json object, const std::string& key, Json value) {
  object[key] = std::move(value);
  return object;
}

Json without(Json object, const std::string& key) {
  // Erasing a key that is not there does nothing, so a misspelt key would leave the task complete.
  object.erase(key);
  return object;
}

std::string task_message(const std::string& text) {
  auto parsed = parse_word_task(text);
  return parsed ? "ok" : parsed.error().message;
}

std::string style_message(const std::string& text) {
  auto parsed = parse_word_style(text);
  return parsed ? "ok" : parsed.error().message;
}

// Every failure text of the task records, nested ones included, and of the style receipt.
TEST(WordTask, EachMalformedReplyFailsWithItsReaderText) {
  Json files_without_sha = task();
  files_without_sha["files"][0].erase("sha256");
  Json quality_short = task();
  quality_short["quality"] = Json::array({"g", "c", "v", "r", "m", 0, 0, 0, Json::array()});
  Json warning_short = task();
  // Json::array is spelled out because nlohmann::json would read the braces `{{"w", 0}}` as the
  // object `{"w":0}`, not as a list holding a short warning. The mapping below needs it for the
  // same reason.
  warning_short["quality"]["warnings"] = Json::array({Json::array({"w", 0})});
  Json mapping_short = task();
  mapping_short["quality"]["sourceMappings"] = Json::array({Json::array({"s", 1})});
  Json file_short = task();
  file_short["files"] = Json::array({Json::array({"f", "n", "m", 1, "d", Json::array()})});
  Json warning_text = task();
  warning_text["quality"]["warnings"] = Json::array({"w"});
  Json mapping_page = task();
  mapping_page["quality"]["sourceMappings"][0]["sourcePage"] = -2;
  std::string exponent = with(task(), "expiresInSeconds", 999).dump();
  // The exponent has to be put into the text by hand, since a dumped number would not keep that
  // spelling. 999 marks the place and must not occur earlier in the dump. The reader then sees
  // `1e3` and refuses it as floating point `1000.0`, although its value is whole.
  exponent.replace(exponent.find("999"), 3, "1e3");
  Json array_14 = task_array(nullptr, nullptr);
  // Removes the last element, the quality report, leaving 14 of 15. A null there is accepted, but
  // a missing place is not.
  array_14.erase(14);

  // Unknown keys such as `debug` are ignored, and `quality` may be absent, but `expiresInSeconds`
  // may not. 4294967296 is one more than the largest u32. The duplicate key is written as raw text
  // because a Json object cannot hold the same key twice; it is reported ahead of the many missing
  // fields.
  const std::pair<std::string, std::string> cases[] = {
      {task().dump(), "ok"},
      {with(task(), "debug", {{"x", 1}}).dump(), "ok"},
      {without(with(task(), "reasonCode", nullptr), "quality").dump(), "ok"},
      {with(with(task(), "files", Json::array()), "selectedPages", Json::array()).dump(), "ok"},
      {task_array(nullptr, nullptr).dump(), "ok"},
      {without(task(), "expiresInSeconds").dump(), "missing field `expiresInSeconds`"},
      {without(task(), "schemaVersion").dump(), "missing field `schemaVersion`"},
      {with(task(), "schemaVersion", 4294967296).dump(),
       "invalid value: integer `4294967296`, expected u32"},
      {with(task(), "selectedPages", {-1}).dump(), "invalid value: integer `-1`, expected u64"},
      {with(task(), "expiresInSeconds", 1.5).dump(),
       "invalid type: floating point `1.5`, expected u64"},
      {exponent, "invalid type: floating point `1000.0`, expected u64"},
      {with(task(), "taskId", 7).dump(), "invalid type: integer `7`, expected a string"},
      {with(task(), "files", "none").dump(), "invalid type: string \"none\", expected a sequence"},
      {with(task(), "files", {7}).dump(), "invalid type: integer `7`, expected struct WordFile"},
      {with(task(), "quality", 7).dump(), "invalid type: integer `7`, expected struct WordQuality"},
      {warning_text.dump(), "invalid type: string \"w\", expected struct WordWarning"},
      {mapping_page.dump(), "invalid value: integer `-2`, expected u64"},
      {files_without_sha.dump(), "missing field `sha256`"},
      {R"({"taskId":"a","taskId":"b"})", "duplicate field `taskId`"},
      {"7", "invalid type: integer `7`, expected struct WordTask"},
      {array_14.dump(), "invalid length 14, expected struct WordTask with 15 elements"},
      {file_short.dump(), "invalid length 6, expected struct WordFile with 7 elements"},
      {quality_short.dump(), "invalid length 9, expected struct WordQuality with 11 elements"},
      {warning_short.dump(), "invalid length 2, expected struct WordWarning with 3 elements"},
      {mapping_short.dump(), "invalid length 2, expected struct WordMapping with 3 elements"},
      {task().dump() + " " + task().dump(), "trailing characters"},
      {task().dump() + " x", "trailing characters"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(task_message(text), expected) << text;

  // A style array that is too short fails with its length, whereas one with an extra element fails
  // as trailing characters.
  const std::pair<std::string, std::string> styles[] = {
      {R"({"styleId":"s1","status":"ready","hash":"x"})", "ok"},
      {R"(["s1","ready"])", "ok"},
      {R"({"styleId":"s1"})", "missing field `status`"},
      {R"({"styleId":"s1","styleId":"s2","status":"ready"})", "duplicate field `styleId`"},
      {R"(["s1"])", "invalid length 1, expected struct WordStyle with 2 elements"},
      {R"(["s1","ready","x"])", "trailing characters"},
      {R"("s1")", "invalid type: string \"s1\", expected struct WordStyle"},
  };
  for (const auto& [text, expected] : styles) EXPECT_EQ(style_message(text), expected) << text;
}

TEST(WordTask, IsWrittenBackInDeclarationOrderWithoutUnknownKeys) {
  auto full = parse_word_task(with(task(), "debug", true).dump());
  // Stops the test here on failure, because the lines below dereference the result.
  ASSERT_TRUE(full) << full.error().display();
  // Comparing parsed JSON ignores key order, so this proves the values only; the checks on the raw
  // text below prove the order.
  const Json written = Json::parse(base::encode_to_text(*full));
  EXPECT_EQ(written, task());
  const std::string text = base::encode_to_text(*full);
  EXPECT_TRUE(text.starts_with(R"({"schemaVersion":1,"taskId":"conversion-1",)")) << text;
  EXPECT_EQ(text.find("debug"), std::string::npos);

  // An absent reason code and quality report are written as null, never left out.
  auto bare = parse_word_task(without(with(task(), "reasonCode", nullptr), "quality").dump());
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->reason_code, std::nullopt);
  const std::string bare_text = base::encode_to_text(*bare);
  EXPECT_TRUE(bare_text.ends_with(R"("expiresInSeconds":600,"reasonCode":null,"quality":null})"))
      << bare_text;

  // The array form reads the same record as the object form.
  auto from_array = parse_word_task(task_array("conversion_rotated_text", quality()).dump());
  ASSERT_TRUE(from_array) << from_array.error().display();
  // `full` was read from a text with the extra `debug` key, so equality also shows that the key
  // left no trace in the record.
  EXPECT_EQ(*from_array, *full);
}

TEST(WordTask, StyleAndExportResultAreWrittenCompactly) {
  auto style = parse_word_style(R"({"styleId":"s1","status":"ready","hash":"x"})");
  ASSERT_TRUE(style);
  // The unknown `hash` is accepted on reading and gone from the output.
  EXPECT_EQ(base::encode_to_text(*style), R"({"styleId":"s1","status":"ready"})");
  EXPECT_EQ(base::encode_to_text(WordExportResult{.file_size = 20480, .export_recorded = true}),
            R"({"fileSize":20480,"exportRecorded":true})");
}

}  // namespace wendle::types::word_task_test
