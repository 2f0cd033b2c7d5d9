// The parse operations of the reply records: each reads a route's JSON reply text.
#include "types/editor_session.hpp"
#include "types/editor_sidecar_health.hpp"
#include "types/editor_source_detail.hpp"
#include "types/source_delete_commit.hpp"
#include "types/system_font_response.hpp"

namespace wendle::types {

using base::decode_from_text;

base::JsonResult<EditorSession> parse_editor_session(std::string_view text) {
  return decode_from_text<EditorSession>(text);
}

base::JsonResult<EditorSourceDetail> parse_editor_source_detail(std::string_view text) {
  return decode_from_text<EditorSourceDetail>(text);
}

base::JsonResult<SourceDeleteCommit> parse_source_delete_commit(std::string_view text) {
  return decode_from_text<SourceDeleteCommit>(text);
}

base::JsonResult<EditorSidecarHealth> parse_editor_sidecar_health(std::string_view text) {
  return decode_from_text<EditorSidecarHealth>(text);
}

base::JsonResult<SystemFontResponse> parse_system_font_response(std::string_view text) {
  return decode_from_text<SystemFontResponse>(text);
}

}  // namespace wendle::types
