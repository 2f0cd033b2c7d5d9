// The parse operations of the reply records: each reads a route's JSON reply text. The writers of
// the records that commands pass on to the front end are compiled here too.

#include "base/result.hpp"
#include "base/utf8.hpp"
#include "types/editor_bookmark_summary.hpp"
#include "types/editor_font_asset.hpp"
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

namespace wendle::types {
namespace {

using base::decode_from_text;

// Empty, or nothing but white space. The reader has checked the text is valid UTF-8.
bool is_blank(std::string_view text) {
  // The step is the length of the decoded character, not one byte, so a multi-byte space such as
  // U+3000 (three bytes in UTF-8) is tested whole and the next decode starts on a character
  // boundary.
  for (std::size_t at = 0; at < text.size();) {
    const base::Utf8Char c = base::decode_utf8(text, at);
    if (!base::is_unicode_white_space(c.code_point)) return false;
    at += c.length;
  }
  // An empty text gets here without entering the loop and so counts as blank.
  return true;
}

}  // namespace

base::JsonResult<EditorSession> parse_editor_session(std::string_view text) {
  return decode_from_text<EditorSession>(text);
}

base::JsonResult<EditorSourceDetail> parse_editor_source_detail(std::string_view text) {
  return decode_from_text<EditorSourceDetail>(text);
}

// A commit whose recoveryRequired is true still reads as a success; the caller has to look at the
// flag.
base::JsonResult<SourceDeleteCommit> parse_source_delete_commit(std::string_view text) {
  return decode_from_text<SourceDeleteCommit>(text);
}

base::JsonResult<EditorSidecarHealth> parse_editor_sidecar_health(std::string_view text) {
  return decode_from_text<EditorSidecarHealth>(text);
}

base::JsonResult<SystemFontResponse> parse_system_font_response(std::string_view text) {
  return decode_from_text<SystemFontResponse>(text);
}

// Unwraps the catalog record and returns its font list alone, after filling in blank display names
// from the family.
base::JsonResult<std::vector<EditorFontAsset>> parse_font_catalog(std::string_view text) {
  auto catalog = decode_from_text<FontCatalogResponse>(text);
  // The two results hold different value types, so the error is moved into a new failure instead
  // of returning the catalog result itself.
  if (!catalog) return base::fail(std::move(catalog.error()));
  for (EditorFontAsset& font : catalog->fonts) {
    // With family "Noto Sans", a display name of "" or two spaces becomes "Noto Sans", while "
    // Arial " is kept with its spaces.
    if (is_blank(font.display_name)) font.display_name = font.family;
  }
  // The list is a member of the result, not a local variable, so without the explicit move it
  // would be copied. This comes last because the loop edits the fonts in place.
  return std::move(catalog->fonts);
}

base::JsonResult<EditorBookmarkSummary> parse_editor_bookmark_summary(std::string_view text) {
  return decode_from_text<EditorBookmarkSummary>(text);
}

base::JsonResult<EditorSourceInventory> parse_editor_source_inventory(std::string_view text) {
  return decode_from_text<EditorSourceInventory>(text);
}

base::JsonResult<EditorMergeImportResult> parse_editor_merge_import_result(std::string_view text) {
  return decode_from_text<EditorMergeImportResult>(text);
}

base::JsonResult<SourceDeletePreparation> parse_source_delete_preparation(std::string_view text) {
  return decode_from_text<SourceDeletePreparation>(text);
}

base::JsonResult<UnknownUnicodeInspection> parse_unknown_unicode_inspection(std::string_view text) {
  return decode_from_text<UnknownUnicodeInspection>(text);
}

// Only the form is judged: a reply whose verificationStatus is not "pass" also parses, so the
// caller must compare the status.
base::JsonResult<PreparedPageOutputResponse> parse_prepared_page_output_response(
    std::string_view text) {
  return decode_from_text<PreparedPageOutputResponse>(text);
}

base::JsonResult<EditorImageAsset> parse_editor_image_asset(std::string_view text) {
  return decode_from_text<EditorImageAsset>(text);
}

}  // namespace wendle::types

// Every key written, none as null.
template std::string wendle::base::encode_to_text(const wendle::types::EditorBookmarkSummary&);
template std::string wendle::base::encode_to_text(const wendle::types::EditorSourceInventory&);
template std::string wendle::base::encode_to_text(const wendle::types::EditorMergeImportResult&);
// The record's header declares this instantiation extern, so files that include it rely on the
// definition made here; dropping the line can leave them with an unresolved symbol at link time.
template std::string wendle::base::encode_to_text(const wendle::types::SourceDeletePreparation&);
template std::string wendle::base::encode_to_text(const wendle::types::UnknownUnicodeInspection&);
template std::string wendle::base::encode_to_text(const wendle::types::EditorImageAsset&);
