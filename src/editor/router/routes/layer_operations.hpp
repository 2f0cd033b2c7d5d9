// The four route operations of the layer routes, each one unary sidecar call whose reply comes
// back as the front end's JSON text. The list and the drag projection only read: they carry the
// snapshot and no request id, so a failed call is their answer. The view change and the layer
// preview change something: they carry the operation context, so a reply lost on the way is looked
// up and the identical request sent once more when the sidecar's receipt allows it.
//
// Every operation blocks for its call(s); worker threads only. Nothing is recorded here: the layer
// router records the reply.
#pragma once

#include <chrono>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/query_map.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// GET optional-content: OptionalContentService.ListLayers for the page the query's "page" names
// ("+"? digits up to 4294967295; page 0 without one). Any other "page" is
// "sidecar_request_invalid", and nothing is sent.
[[nodiscard]] base::Result<codec::ReplyText> route_optional_content(
    const sidecar::SidecarClient& client, const protocol::v2::SnapshotRef& snapshot,
    const QueryMap& query, std::chrono::nanoseconds deadline);

// POST optional-content/view: the whole body as a DtoOptionalContentViewRequest, sent with
// OptionalContentService.SetView. A body the schema refuses (a key it does not declare, such as
// "requestId", or a required one missing) is "sidecar_protocol_payload_invalid", and nothing is
// sent.
[[nodiscard]] base::Result<codec::ReplyText> route_optional_content_view(
    const sidecar::SidecarClient& client, const protocol::v2::OperationContext& context,
    const base::JsonValue& body, std::chrono::nanoseconds deadline);

// POST optional-content/preview: the whole body as a DtoOptionalContentUpdateRequest, sent with
// OptionalContentService.PreviewUpdate; refusals as for the view.
[[nodiscard]] base::Result<codec::ReplyText> route_optional_content_preview(
    const sidecar::SidecarClient& client, const protocol::v2::OperationContext& context,
    const base::JsonValue& body, std::chrono::nanoseconds deadline);

// POST drag-layers: the whole body as a DtoEditorDragLayersRequest, sent once with
// OptionalContentService.GetDragLayers under the snapshot (whose revision the request router took
// from the body's "revision").
[[nodiscard]] base::Result<codec::ReplyText> route_drag_layers(
    const sidecar::SidecarClient& client, const protocol::v2::SnapshotRef& snapshot,
    const base::JsonValue& body, std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::router
