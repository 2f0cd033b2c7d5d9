// The layer session routes: POST drag-layers, optional-content/preview and
// optional-content/view; GET optional-content.
//
// Not served yet: answers "sidecar_rpc_not_found" until its routes are built.
#pragma once

#include "editor/grpc/router/route_request.hpp"
#include "editor/grpc/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

[[nodiscard]] RouteAnswer route_layer_requests(const sidecar::SidecarClient& client,
                                               const SessionRouteContext& route,
                                               const protocol::v2::OperationContext& context);

}  // namespace wendle::editor::router
