// The watermark session routes: POST watermarks/{action} for the thirteen watermark actions and
// POST watermark-addition/{action}.
//
// Not served yet: answers "sidecar_rpc_not_found" until its routes are built.
#pragma once

#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

[[nodiscard]] RouteAnswer route_watermark_requests(const sidecar::SidecarClient& client,
                                                   const SessionRouteContext& route,
                                                   const protocol::v2::OperationContext& context);

}  // namespace wendle::editor::router
