/*
 * Builds the two read paths for a page's sources, checking ids and revision before any text is put
 * together. The detail path runs the list path's checks first and adds its own for the source id,
 * so a rule tightened for the list also binds the detail, and the commands that use the detail
 * path as a check.
 */
#include "commands/editor/source_paths.hpp"

#include <utility>

#include "base/hex.hpp"
#include "base/path_safe_id.hpp"
#include "editor/router/session_route_path.hpp"

namespace wendle::commands {

base::Result<std::string> source_inventory_path(std::string_view session_id, std::uint64_t page,
                                                std::uint64_t offset,
                                                std::optional<std::string_view> revision) {
  if (!base::is_path_safe_id(session_id)) return base::fail(kSourceInventoryQueryInvalid);
  // A later page of the list only makes sense within the revision its first page came from.
  if (offset != 0 && !revision) return base::fail(kSourceInventoryQueryInvalid);
  // Applies at offset 0 as well: the revision may be left out there, but not malformed.
  if (revision && !base::is_sha256_hex(*revision)) return base::fail(kSourceInventoryQueryInvalid);
  const std::string page_text = std::to_string(page);
  const std::string offset_text = std::to_string(offset);
  // The caller picks the offset, not the page size: the second stretch of the list is offset 50,
  // the third offset 100, both with limit=50.
  const std::string limit_text = std::to_string(kSourcePageSize);
  auto path = editor::router::session_route_path(
      session_id, {"pages", page_text, "sources"},
      {{"offset", offset_text}, {"limit", limit_text}, {"revision", revision}});
  // The route builder's own error is replaced, so callers see one code for whatever made the query
  // unusable.
  if (!path) return base::fail(kSourceInventoryQueryInvalid);
  return path;
}

base::Result<std::string> source_detail_path(std::string_view session_id, std::uint64_t page,
                                             std::string_view source_id, std::string_view revision,
                                             std::uint64_t offset) {
  // The list path is built for its checks of session id and revision, then dropped. Offset 0
  // stands in for the real one, which needs no check: it is an unsigned number, written as plain
  // digits.
  if (auto checked = source_inventory_path(session_id, page, 0, revision); !checked)
    return base::fail(std::move(checked.error()));
  if (!base::is_sha256_hex(source_id)) return base::fail(kSourceInventoryQueryInvalid);
  const std::string page_text = std::to_string(page);
  const std::string offset_text = std::to_string(offset);
  auto path =
      editor::router::session_route_path(session_id, {"pages", page_text, "sources", source_id},
                                         {{"revision", revision}, {"offset", offset_text}});
  if (!path) return base::fail(kSourceInventoryQueryInvalid);
  return path;
}

}  // namespace wendle::commands
