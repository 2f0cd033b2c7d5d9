// The reading session routes: POST search and pages/batch; GET pages/{page},
// pages/{page}/sources, pages/{page}/sources/{sourceId} and pages/{page}/properties/{unitId}.
// Reads only, so it gets no operation context.
#pragma once

#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::router {

// Runs the one reading operation whose method and rest segments match exactly (case-sensitive,
// `{x}` any one segment, empty ones too) and ends it as a session route: the reply is checked
// against and recorded in the session table for the request's snapshot ("editor_response_stale"
// once the session has moved on), the client must still be the current sidecar's, and the
// answer is compact JSON text. Any other shape is "sidecar_rpc_not_found" and calls nothing.
// Blocks for the call; worker threads only.
[[nodiscard]] RouteAnswer route_reading_requests(const sidecar::SidecarClient& client,
                                                 const SessionRouteContext& route);

}  // namespace wendle::editor::router
