// The four unary operations of the Word conversion routes: each sends one ConversionService
// request and answers its reply as the front end's JSON. Status and cancel read (their requests
// carry no request id, so a failed call is answered at once, never looked up or sent again); style
// import and export record change, so a lost reply is looked up in the sidecar's operation record
// and the same request is sent once more when the record allows it.
//
// Each blocks for its calls; worker threads only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// GET conversions/{taskId}/status: GetConversion for the task id segment as it stands.
[[nodiscard]] base::Result<codec::ReplyText> route_conversion_get(
    const sidecar::SidecarClient& client, const protocol::v2::SnapshotRef& snapshot,
    std::string_view task_segment, std::chrono::nanoseconds deadline);

// POST conversions/{taskId}/cancel: CancelConversion, as GetConversion.
[[nodiscard]] base::Result<codec::ReplyText> route_conversion_cancel(
    const sidecar::SidecarClient& client, const protocol::v2::SnapshotRef& snapshot,
    std::string_view task_segment, std::chrono::nanoseconds deadline);

// POST conversion-styles: ImportStyle with the style document's bytes.
[[nodiscard]] base::Result<codec::ReplyText> route_conversion_import_style(
    const sidecar::SidecarClient& client, const protocol::v2::OperationContext& context,
    std::vector<std::uint8_t> content, std::chrono::nanoseconds deadline);

// POST conversions/{taskId}/export-result: RecordExport for `file` with the body's "status" (any
// string, unchanged; "sidecar_request_invalid" and nothing sent when it is not one).
[[nodiscard]] base::Result<codec::ReplyText> route_conversion_record_export(
    const sidecar::SidecarClient& client, protocol::v2::ConversionFileRequest file,
    const base::JsonValue& body, std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::router
