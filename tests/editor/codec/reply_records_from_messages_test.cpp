// The sidecar's reply messages, turned into JSON by the codec as a route answers them, read back
// into the reply records that the editor commands keep.
#include <gtest/gtest.h>

#include <string>

#include "base/json_writer.hpp"
#include "editor/codec/bridge_json.hpp"
#include "protocol/messages/all.hpp"
#include "types/editor_bookmark_summary.hpp"
#include "types/editor_font_asset.hpp"
#include "types/editor_image_asset.hpp"
#include "types/editor_merge_import_result.hpp"
#include "types/editor_source_inventory.hpp"
#include "types/prepared_page_output.hpp"
#include "types/source_delete_preparation.hpp"
#include "types/unknown_unicode_inspection.hpp"

namespace wendle::editor::codec {
namespace {

namespace v2 = protocol::v2;

// The reply as the route gives it: the message's JSON as compact text.
template <class Message>
std::string reply_text(std::string_view type_name, const Message& message) {
  // The codec makes a value tree first and the text is written from that. If the codec refuses the
  // message, the refusal is recorded and an empty text is returned, so the record parser that
  // follows has no reply to read.
  auto json = bridge_to_json(type_name, message);
  if (!json) {
    ADD_FAILURE() << type_name << " refused: " << json.error().code;
    return {};
  }
  return base::write_json(*json);
}

template <class Record>
Record read(const base::JsonResult<Record>& record, const std::string& text) {
  // Does not stop the test. A record that failed to parse is replaced by a default one, so the
  // caller's comparison still runs and prints what was expected. `Record` must therefore be
  // default constructible.
  EXPECT_TRUE(record) << text << ": " << (record ? "" : record.error().display());
  return record ? *record : Record{};
}

using NullableText = v2::DtoEditorFontAssetPostscriptNameChoice;
using Point = v2::DtoEditorAgentSourceRefPointChoice;
using NullableNumber = v2::DtoIconifySearchResultNextOffsetChoice;

TEST(ReplyRecordsFromMessages, SourceInventory) {
  // The choice members are set by branch number: in these types branch 2 holds the value and
  // branch 1 stands for null. The origin is a two-number tuple, 72.0 and 700.5, which the record
  // has to turn into a point.
  v2::DtoEditorSourceItem item{
      .source_id = "s1",
      .text_preview = "甲乙",
      .text_truncated = false,
      .decoding = "decoded",
      .location = "baseline_only",
      .paint_intent = "paint",
      .metric_page_relation = "inside",
      .origin = Point{.value = Point::Value{std::in_place_index<2>,
                                            v2::DtoEditorAgentSourceRefPointChoiceCase2Tuple{
                                                .item_1 = 72.0, .item_2 = 700.5}}},
      .editable_unit_id = NullableText{.value = NullableText::Value{std::in_place_index<2>, "u1"}},
      .read_only = true};
  // Covers two ways for a value to be missing. The origin is present but null, while the unit id
  // is not set at all. Both must end as an empty optional in the record.
  v2::DtoEditorSourceItem bare = item;
  bare.origin = Point{.value = Point::Value{std::in_place_index<1>}};
  bare.editable_unit_id.reset();
  // The next offset is a floating number in the message and a whole one in the record, so 50.0 has
  // to arrive as 50.
  const v2::DtoEditorSourceInventory message{
      .revision = "v3",
      .total = 120,
      .items = v2::DtoEditorSourceInventoryItemsList{.items = {item, bare}},
      .next_offset = NullableNumber{.value = NullableNumber::Value{std::in_place_index<2>, 50.0}}};
  const std::string text = reply_text("DtoEditorSourceInventory", message);
  const auto inventory = read(types::parse_editor_source_inventory(text), text);
  // `text_truncated` is not named here, although the message sets it to false. The comparison thus
  // also relies on the record's default being false.
  types::EditorSourceItem expected{.source_id = "s1",
                                   .text_preview = "甲乙",
                                   .decoding = "decoded",
                                   .location = "baseline_only",
                                   .paint_intent = "paint",
                                   .metric_page_relation = "inside",
                                   .origin = base::Point{72.0, 700.5},
                                   .editable_unit_id = "u1",
                                   .read_only = true};
  // Starts from the full record and clears the same two members, so that the remaining members of
  // the second item are compared again.
  types::EditorSourceItem expected_bare = expected;
  expected_bare.origin.reset();
  expected_bare.editable_unit_id.reset();
  // Compares whole records, so a member read wrongly fails the test without an expectation of its
  // own. Item order counts too: the full item comes first.
  EXPECT_EQ(
      inventory,
      (types::EditorSourceInventory{
          .revision = "v3", .total = 120, .items = {expected, expected_bare}, .next_offset = 50}));
}

TEST(ReplyRecordsFromMessages, BookmarksMergeSourcesAndPageOutputs) {
  // The message wraps its levels in a list type with `items`, but the record holds a plain list.
  // The JSON between them has to be a bare array for the two to meet.
  const v2::DtoEditorBookmarkSummary bookmarks{
      .levels = v2::DtoEditorBookmarkSummaryLevelsList{
          .items = {{.level = 1, .boundary_count = 4, .output_count = 5}}}};
  // The variable is reused for the replies below, so each text has to be read and compared before
  // the next one is assigned.
  std::string text = reply_text("DtoEditorBookmarkSummary", bookmarks);
  EXPECT_EQ(read(types::parse_editor_bookmark_summary(text), text),
            (types::EditorBookmarkSummary{{{.level = 1, .boundary_count = 4, .output_count = 5}}}));

  // The file size is 5368709120, that is 5 × 1024³ and above the 32-bit limit of 4294967295. A
  // narrower integer on either side of the JSON would change it.
  const v2::DtoEditorMergeImportResult merge{
      .sources = v2::DtoEditorMergeImportResultSourcesList{.items = {{.source_id = "m1",
                                                                      .name = "a.pdf",
                                                                      .page_count = 3,
                                                                      .file_size = 5368709120}}},
      .skipped_duplicates =
          v2::DtoEditorMergeImportResultSkippedDuplicatesList{.items = {"b.pdf"}}};
  text = reply_text("DtoEditorMergeImportResult", merge);
  EXPECT_EQ(read(types::parse_editor_merge_import_result(text), text),
            (types::EditorMergeImportResult{.sources = {{.source_id = "m1",
                                                         .name = "a.pdf",
                                                         .page_count = 3,
                                                         .file_size = 5368709120}},
                                            .skipped_duplicates = {"b.pdf"}}));

  // Here `outputs` is a plain list in the message as well, unlike the wrapped lists above. The
  // page range is inclusive: pages 1 to 2 make a count of 2.
  const v2::PageOutputReply outputs{
      .operation = "split",
      .verification_status = "pass",
      .outputs = {
          {.output_id = "o1", .start_page = 1, .end_page = 2, .page_count = 2, .file_size = 900}}};
  text = reply_text("PageOutputReply", outputs);
  EXPECT_EQ(read(types::parse_prepared_page_output_response(text), text),
            (types::PreparedPageOutputResponse{.operation = "split",
                                               .verification_status = "pass",
                                               .outputs = {{.output_id = "o1",
                                                            .start_page = 1,
                                                            .end_page = 2,
                                                            .page_count = 2,
                                                            .file_size = 900}}}));
}

TEST(ReplyRecordsFromMessages, SourceDeletionUnknownCharactersAndImages) {
  // The integers differ from one another (300, 7, 42, 3), so two members swapped between message
  // and record would show. The two flags are opposite for the same reason. The preview is shorter
  // than the length of 42, in keeping with the truncated flag.
  const v2::DtoSourceDeletePreparation preparation{
      .confirmation_id = "c1",
      .expires_in_seconds = 300,
      .artifact_revision_id = "r1",
      .model_revision = 7,
      .source_id = "s1",
      .text_preview = "预览",
      .text_length = 42,
      .text_truncated = true,
      .known_invocation_count = 3,
      .impact_complete = false,
      .warnings = v2::DtoSourceDeletePreparationWarningsList{.items = {"shared"}}};
  std::string text = reply_text("DtoSourceDeletePreparation", preparation);
  EXPECT_EQ(read(types::parse_source_delete_preparation(text), text),
            (types::SourceDeletePreparation{.confirmation_id = "c1",
                                            .expires_in_seconds = 300,
                                            .artifact_revision_id = "r1",
                                            .model_revision = 7,
                                            .source_id = "s1",
                                            .text_preview = "预览",
                                            .text_length = 42,
                                            .text_truncated = true,
                                            .known_invocation_count = 3,
                                            .impact_complete = false,
                                            .warnings = {"shared"}}));

  // The first operand has no codes. Its empty list must survive, because the outer list goes by
  // position: dropping it would move "<1F>" and "<20>" from the second operand to the first. The
  // digest is 64 characters long, as a SHA-256 value in hex is.
  const v2::DtoUnknownUnicodeInspection inspection{
      .artifact_revision_id = "r1",
      .model_revision = 7,
      .source_id = "s1",
      .operand_sha256 = std::string(64, 'a'),
      .codes_by_operand = v2::DtoUnknownUnicodeInspectionCodesByOperandList{
          .items = {{}, {.items = {"<1F>", "<20>"}}}}};
  text = reply_text("DtoUnknownUnicodeInspection", inspection);
  EXPECT_EQ(read(types::parse_unknown_unicode_inspection(text), text),
            (types::UnknownUnicodeInspection{.artifact_revision_id = "r1",
                                             .model_revision = 7,
                                             .source_id = "s1",
                                             .operand_sha256 = std::string(64, 'a'),
                                             .codes_by_operand = {{}, {"<1F>", "<20>"}}}));

  // Width and height are unequal, so an exchange of the two would fail the comparison.
  const v2::ImageInfoReply image{.asset_id = "i1", .width = 640, .height = 480};
  text = reply_text("ImageInfoReply", image);
  EXPECT_EQ(read(types::parse_editor_image_asset(text), text),
            (types::EditorImageAsset{.asset_id = "i1", .width = 640, .height = 480}));
}

TEST(ReplyRecordsFromMessages, FontCatalog) {
  // Two members do not come back as they were sent. The display name is two blanks, and the record
  // is expected to show the family name instead. The PostScript name is null, and the expected
  // record leaves it unset.
  const v2::DtoEditorFontAsset font{
      .asset_id = "f1",
      .family = "Noto Serif CJK SC",
      .source = "local",
      .display_name = "  ",
      .aliases = v2::DtoEditorFontAssetAliasesList{.items = {"NotoSerifCJKsc-Regular"}},
      .cjk_preferred = true,
      .category = "song",
      .face_index = 2,
      .postscript_name = NullableText{.value = NullableText::Value{std::in_place_index<1>}},
      .license_id = "OFL-1.1",
      .embedding_mode = "installable",
      .embedding_allowed = true,
      .subsetting_allowed = true,
      .write_subset_mode = "subset"};
  // The font travels inside a list reply, because the catalog parser expects the whole reply and
  // not a single font.
  const std::string text = reply_text("FontListReply", v2::FontListReply{.fonts = {font}});
  // The parser takes the fonts out of the reply and returns them as a plain vector, so the
  // expected value has no wrapper around its one entry.
  EXPECT_EQ(read(types::parse_font_catalog(text), text),
            (std::vector<types::EditorFontAsset>{{.asset_id = "f1",
                                                  .family = "Noto Serif CJK SC",
                                                  .source = "local",
                                                  .display_name = "Noto Serif CJK SC",
                                                  .aliases = {"NotoSerifCJKsc-Regular"},
                                                  .cjk_preferred = true,
                                                  .category = "song",
                                                  .face_index = 2,
                                                  .license_id = "OFL-1.1",
                                                  .embedding_mode = "installable",
                                                  .embedding_allowed = true,
                                                  .subsetting_allowed = true,
                                                  .write_subset_mode = "subset"}}));
}

}  // namespace
}  // namespace wendle::editor::codec
