/*
 * Converts JSON items into typed text preview operations by giving collect_json_items a converter
 * to apply to an item.
 */
#include "editor/grpc/text_preview_operations.hpp"

#include "editor/grpc/codec/bridge_json.hpp"
#include "editor/grpc/route_arguments.hpp"

namespace wendle::editor::calls {

base::Result<std::vector<protocol::v2::DtoEditorTextPreviewRequestOperationsItemChoice>>
collect_text_preview_operations(std::span<const base::JsonValue> items) {
  using Operation = protocol::v2::DtoEditorTextPreviewRequestOperationsItemChoice;
  return collect_json_items(items, [](const base::JsonValue& item) {
    // The string spells the same type as the template argument, so change the two together.
    return codec::bridge_from_json<Operation>("DtoEditorTextPreviewRequestOperationsItemChoice",
                                              item);
  });
}

}  // namespace wendle::editor::calls
