// The annotation session routes: POST annotations (the annotations and glyphs of a page or of the
// whole document, read-only) and POST stamps (the stamp template library: list, save, remove,
// recent).
#pragma once

#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// Runs the route's operation, then ends as every recorded session route does
// (finish_recorded_route); "sidecar_rpc_not_found" for another method or path.
//
// annotations: ListAnnotations for the body's "page" when it is a whole JSON number (no sign,
// fraction or exponent) up to 2^32 - 1, "sidecar_request_invalid" for a larger one, and the whole
// document for anything else (absent, null, 2.0, "2", ...). Read-only: a failed call is answered
// at once.
// stamps: ManageStamps with the whole body as DtoStampLibraryRequest
// ("sidecar_protocol_payload_invalid" when refused, "requestId" included) and the operation
// context; a reply lost on the way is looked up and the request sent once more, as
// run_route_call does, so that a save is not stored twice.
//
// Blocks for the call(s); worker threads only.
[[nodiscard]] RouteAnswer route_annotation_requests(const sidecar::SidecarClient& client,
                                                    const SessionRouteContext& route,
                                                    const protocol::v2::OperationContext& context);

}  // namespace wendle::editor::router
