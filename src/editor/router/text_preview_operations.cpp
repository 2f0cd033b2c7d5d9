/*
 * Supplies the shared collect_json_items loop with a converter that reads each item through
 * bridge_from_json as the operation union, which also fixes the element type of the returned list.
 */
#include "editor/router/text_preview_operations.hpp"

#include "editor/codec/bridge_json.hpp"
#include "editor/router/route_arguments.hpp"

namespace wendle::editor::router {

base::Result<std::vector<protocol::v2::DtoEditorTextPreviewRequestOperationsItemChoice>>
collect_text_preview_operations(std::span<const base::JsonValue> items) {
  using Operation = protocol::v2::DtoEditorTextPreviewRequestOperationsItemChoice;
  return collect_json_items(
      items, [](const base::JsonValue& item) { return codec::bridge_from_json<Operation>(item); });
}

}  // namespace wendle::editor::router
