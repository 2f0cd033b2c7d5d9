// The layer session routes: GET optional-content (the layers of a page), POST
// optional-content/view (the temporary layer view), POST optional-content/preview (a layer change
// as a candidate) and POST drag-layers (the drag projection of a page). Each runs one operation of
// layer_operations.hpp; its reply is recorded for the route's snapshot and answered as compact
// JSON text. The router reads nothing from the body itself.
#pragma once

#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// "sidecar_rpc_not_found" for any other method or path, with nothing sent or recorded; an
// operation's failure as it is, with nothing recorded. Blocks for the call(s); worker threads
// only.
[[nodiscard]] RouteAnswer route_layer_requests(const sidecar::SidecarClient& client,
                                               const SessionRouteContext& route,
                                               const protocol::v2::OperationContext& context);

}  // namespace wendle::editor::router
