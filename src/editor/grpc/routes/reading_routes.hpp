// The reading session routes: POST search and pages/batch; GET pages/{page},
// pages/{page}/sources, pages/{page}/sources/{sourceId} and pages/{page}/properties/{unitId}.
// Reads only, so it gets no operation context.
//
// Not served yet: answers "sidecar_rpc_not_found" until its routes are built.
#pragma once

#include "editor/grpc/router/route_request.hpp"
#include "editor/grpc/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

[[nodiscard]] RouteAnswer route_reading_requests(const sidecar::SidecarClient& client,
                                                 const SessionRouteContext& route);

}  // namespace wendle::editor::router
