// The "operations" list of a text source check: each item is one text-preview operation, read
// under the rules of the schema type DtoEditorTextPreviewRequestOperationsItemChoice.
#pragma once

#include <span>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "protocol/messages/models.hpp"

namespace wendle::editor::router {

// The items of an array the caller has already found, converted in order. The first item that
// no branch of the union accepts ends the reading with "sidecar_protocol_payload_invalid": later
// items are not read and nothing converted so far is kept. An empty array gives an empty list.
[[nodiscard]] base::Result<
    std::vector<protocol::v2::DtoEditorTextPreviewRequestOperationsItemChoice>>
collect_text_preview_operations(std::span<const base::JsonValue> items);

}  // namespace wendle::editor::router
