// The text editing session routes, all POST: text/preflight, text/preview, text/commit,
// text/source-check, delete/preview, sources/delete/prepare and .../commit, and
// sources/unicode/inspect, .../preview and .../commit (editing_operations.hpp).
#pragma once

#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// Runs the operation of the route, then ends as every recorded session route does
// (finish_recorded_route). "sidecar_rpc_not_found" for another method or path. A text/source-check
// body without "operations" is the single check; with an "operations" array, the batch check of
// its items, each converted as a text-preview operation before anything is sent; with any other
// "operations" (null included), "sidecar_request_invalid". Blocks for the call(s); worker threads
// only.
[[nodiscard]] RouteAnswer route_editing_requests(const sidecar::SidecarClient& client,
                                                 const SessionRouteContext& route,
                                                 const protocol::v2::OperationContext& context);

}  // namespace wendle::editor::router
