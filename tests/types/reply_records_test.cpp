/*
 * Feeds JSON text to the parser of each sidecar reply and checks the record that comes out or the
 * exact failure, position included. Most cases pass through failure(), which turns a result into
 * "ok" or its message, while the small lambdas splice one value into an otherwise valid reply so
 * that only that value can fail. Later tests go the other way and compare the written text of
 * hand-built records, where key order and nulls matter. The expected columns count from the start
 * of the whole reply, so changing a key or value in an input moves them. The last test covers
 * matching word layout mode names.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/json_text_reader.hpp"
#include "reply_cases.hpp"
#include "types/editor_bookmark_summary.hpp"
#include "types/editor_image_asset.hpp"
#include "types/editor_merge_import_result.hpp"
#include "types/editor_session.hpp"
#include "types/editor_sidecar_health.hpp"
#include "types/editor_source_detail.hpp"
#include "types/editor_source_inventory.hpp"
#include "types/prepared_page_output.hpp"
#include "types/source_delete_commit.hpp"
#include "types/source_delete_preparation.hpp"
#include "types/system_font_response.hpp"
#include "types/unknown_unicode_inspection.hpp"
#include "types/word_layout_mode.hpp"

namespace wendle::types {
namespace {

using testing::failure;

// The position is where the reader stood when it gave up, which differs by kind of failure: a
// missing field at the closing brace, a duplicate at the end of the second key, a wrong type at
// the end of the value.
TEST(ReplyRecords, HealthFailuresCarryTheirPositions) {
  // Empty text fails at column 0 because no character was read. A leading byte order mark is not
  // skipped. Syntax errors come before missing fields: {"status":"ok",} reports its trailing comma
  // at column 16, although three fields are absent. A fifth array element is trailing characters,
  // but a comma with nothing after it is a trailing comma.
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
  // The array holds the values in the order in which the keys are written below.
  auto session = parse_editor_session(R"(["s1","d1","r1",3,1024])");
  ASSERT_TRUE(session);
  // Writing always gives the object form, even for a record that was read from an array.
  const std::string text = base::encode_to_text(*session);
  EXPECT_EQ(
      text,
      R"({"sessionId":"s1","documentId":"d1","artifactRevisionId":"r1","pageCount":3,"fileSize":1024})");
  // The way back goes through a value tree, so this covers the other decoder as well as the text
  // reader used above.
  auto back = base::decode_from_value<EditorSession>(*base::parse_json_value(text));
  ASSERT_TRUE(back);
  EXPECT_EQ(base::encode_to_value(*back), base::encode_to_value(*session));
  // One element short is found at the closing bracket, column 18; one too many at the surplus
  // element itself, column 21.
  EXPECT_EQ(failure(parse_editor_session(R"(["s1","d1","r1",3])")),
            "invalid length 4, expected struct EditorSession with 5 elements at line 1 column 18");
  EXPECT_EQ(failure(parse_editor_session(R"(["s1","d1","r1",3,1,2])")),
            "trailing characters at line 1 column 21");
}

TEST(ReplyRecords, UnsignedFieldsRefuseEverythingButPlainIntegersInRange) {
  // The offset is spliced in as raw JSON, so a case can be any token, a quoted string or null
  // included.
  auto with_offset = [](std::string offset) {
    return parse_editor_source_detail(R"({"revision":"r","sourceId":"s","offset":)" + offset +
                                      R"(,"readOnly":false})");
  };
  EXPECT_TRUE(with_offset("0"));
  // This is 2^64 - 1, the largest value the field can hold.
  EXPECT_EQ(with_offset("18446744073709551615")->offset, 18446744073709551615u);
  // The written form decides the type: a fraction or an exponent makes a floating point even when
  // the value is whole, as with 5.0 and 1e3. -0 also becomes a floating point, whereas -1 is an
  // integer outside the range. 2^64 fits no integer type, so it turns into a double, and the
  // message shows its rounded value.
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
  // Compares the bare message without the position that display() adds, so the differing lengths
  // of the offsets do not matter.
  for (const auto& [offset, message] : refused)
    EXPECT_EQ(with_offset(offset).error().message, message) << offset;
}

TEST(ReplyRecords, SourceDetailOptionalFieldsAndPoints) {
  auto minimal =
      parse_editor_source_detail(R"({"revision":"r","sourceId":"s","offset":0,"readOnly":true})");
  ASSERT_TRUE(minimal);
  // Optional fields that were absent are written as null, not left out, so a reader of this text
  // finds all nine keys.
  EXPECT_EQ(
      base::encode_to_text(*minimal),
      R"({"revision":"r","sourceId":"s","text":null,"textLength":null,"offset":0,"nextOffset":null,)"
      R"("origin":null,"locatePoint":null,"readOnly":true})");
  // Null must hold the place of each absent optional here, because the required readOnly is the
  // ninth element.
  auto array = parse_editor_source_detail(R"(["r","s","t",4,0,null,[1,2.5],null,false])");
  ASSERT_TRUE(array) << array.error().display();
  EXPECT_EQ(array->origin, (base::Point{1.0, 2.5}));
  // The prefix is 67 characters long, so the spliced origin begins at column 68; the columns below
  // follow from that.
  auto with_origin = [](std::string origin) {
    return failure(parse_editor_source_detail(
        R"({"revision":"r","sourceId":"s","offset":0,"readOnly":true,"origin":)" + origin + "}"));
  };
  EXPECT_EQ(with_origin("[1]"),
            "invalid length 1, expected an array of length 2 at line 1 column 70");
  EXPECT_EQ(with_origin("[1,2,3]"), "trailing characters at line 1 column 73");
  // A value of the wrong kind is refused before its first character is taken, so the column is 67,
  // that of the colon before the brace.
  EXPECT_EQ(with_origin(R"({"x":1})"),
            "invalid type: map, expected an array of length 2 at line 1 column 67");
  // 1e400 is beyond the range of a double. It is an error and does not become infinity.
  EXPECT_EQ(with_origin("[1e400,2]"), "number out of range at line 1 column 73");
  EXPECT_EQ(
      failure(parse_editor_source_detail("[]")),
      "invalid length 0, expected struct EditorSourceDetail with 9 elements at line 1 column 2");
  // A field given as null still counts as seen, so the second `text` is a duplicate even though
  // the first left it without a value.
  EXPECT_EQ(failure(parse_editor_source_detail(R"({"text":null,"text":"a"})")),
            "duplicate field `text` at line 1 column 19");
}

// canUndo and canRedo are not fields of this record. Replies skip unknown keys, so a sidecar that
// sends more than is needed can still be read.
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
  // The column is that of the font object's own closing brace, not the end of the reply: a list
  // element is checked for missing fields as soon as it closes.
  EXPECT_EQ(
      failure(parse_system_font_response(
          R"({"fonts":[{"fontId":"f","family":"a","displayName":"a","cjkPreferred":true,"category":"x"}]})")),
      "missing field `aliases` at line 1 column 90");
}

TEST(ReplyRecords, SourceInventoryNextOffsetAndItems) {
  // The item carries an unknown key with a nested value, to show that skipping also works inside
  // list elements.
  constexpr const char* kItem =
      R"({"sourceId":"s1","textPreview":"甲乙","textTruncated":true,"decoding":"decoded",)"
      R"("location":"metric_cells","paintIntent":"paint","metricPageRelation":"inside",)"
      R"("origin":[1,2],"readOnly":false,"fontHint":{"a":[[]]}})";
  auto inventory = parse_editor_source_inventory(
      std::string(R"({"revision":"v3","total":120,"items":[)") + kItem + "]}");
  ASSERT_TRUE(inventory) << failure(inventory);
  EXPECT_EQ(inventory->total, 120u);
  ASSERT_EQ(inventory->items.size(), 1u);
  EXPECT_EQ(inventory->items[0].origin, (base::Point{1.0, 2.0}));
  // An absent nextOffset and a null one both give no value, while 0 is kept as a real offset. Code
  // that pages through an inventory must therefore test for presence, not for zero.
  EXPECT_FALSE(inventory->next_offset);
  EXPECT_FALSE(
      parse_editor_source_inventory(R"({"revision":"v","total":0,"items":[],"nextOffset":null})")
          ->next_offset);
  EXPECT_EQ(parse_editor_source_inventory(R"({"revision":"v","total":0,"items":[],"nextOffset":0})")
                ->next_offset,
            0u);
  // The array form does not allow the optional last element to be left off: three elements fail,
  // and the same array with a closing null reads.
  EXPECT_EQ(failure(parse_editor_source_inventory(R"(["v",0,[]])")),
            "invalid length 3, expected struct EditorSourceInventory with 4 elements at line 1 "
            "column 10");
  EXPECT_EQ(failure(parse_editor_source_inventory(R"(["v",0,[],null])")), "ok");
}

// No list of these records is optional: null fails, an empty array is an empty list.
TEST(ReplyRecords, ListsAreRequiredAndMayBeEmpty) {
  // Null in place of a list asks for a sequence, but null inside a list names the element's
  // record. An empty list also counts as a value already given, so a second `levels` key is a
  // duplicate.
  const std::pair<std::string, std::string> cases[] = {
      {failure(parse_editor_source_inventory(R"({"revision":"v","total":0,"items":null})")),
       "invalid type: null, expected a sequence at line 1 column 38"},
      {failure(parse_editor_bookmark_summary(R"({"levels":null})")),
       "invalid type: null, expected a sequence at line 1 column 14"},
      {failure(parse_editor_bookmark_summary(R"({"levels":[]})")), "ok"},
      {failure(parse_editor_bookmark_summary(
           R"({"levels":[{"level":1,"boundaryCount":1,"outputCount":2},null]})")),
       "invalid type: null, expected struct EditorBookmarkLevel at line 1 column 61"},
      {failure(parse_editor_bookmark_summary(R"({"levels":[],"levels":[]})")),
       "duplicate field `levels` at line 1 column 21"},
      {failure(parse_editor_merge_import_result(R"({"sources":[],"skippedDuplicates":null})")),
       "invalid type: null, expected a sequence at line 1 column 38"},
      {failure(parse_editor_merge_import_result(R"({"sources":null,"skippedDuplicates":[]})")),
       "invalid type: null, expected a sequence at line 1 column 15"},
      {failure(parse_editor_merge_import_result(R"([[],["a.pdf"]])")), "ok"},
      {failure(parse_prepared_page_output_response(
           R"({"operation":"split","verificationStatus":"pass","outputs":null})")),
       "invalid type: null, expected a sequence at line 1 column 63"},
      {failure(parse_prepared_page_output_response(R"(["split","pass",[]])")), "ok"},
  };
  for (const auto& [outcome, expected] : cases) EXPECT_EQ(outcome, expected);
}

TEST(ReplyRecords, SourceDeletePreparationNeedsEveryField) {
  // All eleven values in order; the two flags and the numbers differ in type or place, so a
  // shifted element would mostly fail to read.
  auto preparation = parse_source_delete_preparation(
      R"(["c1",300,"r1",7,"s1","预览",42,true,3,false,["shared font"]])");
  ASSERT_TRUE(preparation) << failure(preparation);
  EXPECT_EQ(preparation->warnings, std::vector<std::string>{"shared font"});
  // Empty strings, zeros and false count as present here; only the absent key fails. A delete
  // without warnings must still send an empty list.
  EXPECT_EQ(failure(parse_source_delete_preparation(
                R"({"confirmationId":"c1","expiresInSeconds":300,"artifactRevisionId":"r1",)"
                R"("modelRevision":7,"sourceId":"s1","textPreview":"","textLength":0,)"
                R"("textTruncated":false,"knownInvocationCount":0,"impactComplete":true})")),
            "missing field `warnings` at line 1 column 207");
  EXPECT_EQ(failure(parse_source_delete_preparation(R"(["c1",300,"r1",7,"s1","",0,false,0,true])")),
            "invalid length 10, expected struct SourceDeletePreparation with 11 elements at line 1 "
            "column 40");
}

TEST(ReplyRecords, UnknownUnicodeCodesByOperand) {
  // operandSha256 is read as any string, so the two characters used here are enough.
  auto with_codes = [](std::string codes) {
    return parse_unknown_unicode_inspection(
        R"({"artifactRevisionId":"r","modelRevision":1,"sourceId":"s","operandSha256":"ab",)"
        R"("codesByOperand":)" +
        codes + "}");
  };
  EXPECT_TRUE(with_codes("[]")->codes_by_operand.empty());
  // An empty inner list keeps its place, so the codes of the second operand stay at index 1.
  EXPECT_EQ(with_codes(R"([[],["<1F>"]])")->codes_by_operand,
            (std::vector<std::vector<std::string>>{{}, {"<1F>"}}));
  // The error comes from the innermost element: the 5 stands at column 104 of the whole reply.
  EXPECT_EQ(failure(with_codes(R"([["a",5]])")),
            "invalid type: integer `5`, expected a string at line 1 column 104");
}

TEST(ReplyRecords, ImageAssetSizesAreU32) {
  // 4294967295 is 2^32 - 1 and still fits. One more is refused as an invalid value rather than
  // wrapping round to 0.
  EXPECT_EQ(parse_editor_image_asset(R"({"assetId":"i","width":4294967295,"height":1})")->width,
            4294967295u);
  EXPECT_EQ(failure(parse_editor_image_asset(R"({"assetId":"i","width":4294967296,"height":1})")),
            "invalid value: integer `4294967296`, expected u32 at line 1 column 33");
  EXPECT_EQ(
      failure(parse_editor_image_asset(R"(["i",1])")),
      "invalid length 2, expected struct EditorImageAsset with 3 elements at line 1 column 7");
}

// The writers of the records that commands pass on: every key in declaration order, none as null.
TEST(ReplyRecords, WrittenBackWithEveryKey) {
  EXPECT_EQ(base::encode_to_text(
                EditorBookmarkSummary{{{.level = 1, .boundary_count = 2, .output_count = 3}}}),
            R"({"levels":[{"level":1,"boundaryCount":2,"outputCount":3}]})");
  EXPECT_EQ(
      base::encode_to_text(EditorSourceInventory{.revision = "v",
                                                 .total = 1,
                                                 .items = {{.source_id = "s",
                                                            .text_preview = "a\"\\\n\x01中",
                                                            .decoding = "unavailable",
                                                            .location = "unknown",
                                                            .paint_intent = "clip_only",
                                                            .metric_page_relation = "outside"}}}),
      R"({"revision":"v","total":1,"items":[{"sourceId":"s","textPreview":"a\"\\\n\u0001中",)"
      R"("textTruncated":false,"decoding":"unavailable","location":"unknown",)"
      R"("paintIntent":"clip_only","metricPageRelation":"outside","origin":null,)"
      R"("editableUnitId":null,"readOnly":false}],"nextOffset":null})");
  EXPECT_EQ(base::encode_to_text(EditorMergeImportResult{
                .sources = {{.source_id = "m", .name = "a.pdf", .page_count = 2, .file_size = 10}},
                .skipped_duplicates = {}}),
            R"({"sources":[{"sourceId":"m","name":"a.pdf","pageCount":2,"fileSize":10}],)"
            R"("skippedDuplicates":[]})");
  // The numbers differ from one another and the two flags are opposite, so a writer that swapped
  // two fields would change the text.
  EXPECT_EQ(base::encode_to_text(SourceDeletePreparation{.confirmation_id = "c",
                                                         .expires_in_seconds = 300,
                                                         .artifact_revision_id = "r",
                                                         .model_revision = 7,
                                                         .source_id = "s",
                                                         .text_preview = "p",
                                                         .text_length = 9,
                                                         .text_truncated = true,
                                                         .known_invocation_count = 2,
                                                         .impact_complete = false,
                                                         .warnings = {"w"}}),
            R"({"confirmationId":"c","expiresInSeconds":300,"artifactRevisionId":"r",)"
            R"("modelRevision":7,"sourceId":"s","textPreview":"p","textLength":9,)"
            R"("textTruncated":true,"knownInvocationCount":2,"impactComplete":false,)"
            R"("warnings":["w"]})");
  EXPECT_EQ(base::encode_to_text(UnknownUnicodeInspection{.artifact_revision_id = "r",
                                                          .model_revision = 1,
                                                          .source_id = "s",
                                                          .operand_sha256 = "ab",
                                                          .codes_by_operand = {{}, {"<1F>"}}}),
            R"({"artifactRevisionId":"r","modelRevision":1,"sourceId":"s","operandSha256":"ab",)"
            R"("codesByOperand":[[],["<1F>"]]})");
  // A default-constructed record must write definite values, an empty string, 0 or an empty list,
  // so its fields cannot be left uninitialised.
  EXPECT_EQ(base::encode_to_text(UnknownUnicodeInspection{}),
            R"({"artifactRevisionId":"","modelRevision":0,"sourceId":"","operandSha256":"",)"
            R"("codesByOperand":[]})");
  EXPECT_EQ(base::encode_to_text(EditorImageAsset{.asset_id = "i", .width = 640, .height = 480}),
            R"({"assetId":"i","width":640,"height":480})");
}

// Matching is by exact bytes, so `Exact` with a capital is unknown. The whole message, with the
// refused name in it, is held in the error's code.
TEST(WordLayoutModeNames, MatchExactlyAndShowInvalidBytesReplaced) {
  EXPECT_EQ(match_word_layout_mode_bytes("exact"), WordLayoutMode::exact);
  EXPECT_EQ(match_word_layout_mode_bytes("dynamic"), WordLayoutMode::dynamic);
  EXPECT_EQ(match_word_layout_mode_bytes("Exact").error().code,
            "unknown variant `Exact`, expected `exact` or `dynamic`");
  // \xe2\x82 begins a three-byte UTF-8 sequence that z cuts short. Both bytes together become one
  // replacement character, U+FFFD, and z is kept, so the message is valid UTF-8.
  EXPECT_EQ(match_word_layout_mode_bytes("a\xe2\x82z").error().code,
            "unknown variant `a\xef\xbf\xbdz`, expected `exact` or `dynamic`");
}

}  // namespace
}  // namespace wendle::types
