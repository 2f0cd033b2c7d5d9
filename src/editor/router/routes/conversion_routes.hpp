// The Word conversion session routes: POST conversions, conversion-styles and
// conversions/{taskId}/confirm, cancel and export-result; GET conversions/{taskId}/status.
//
// Not served yet: answers "sidecar_rpc_not_found" until its routes are built.
#pragma once

#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

[[nodiscard]] RouteAnswer route_conversion_requests(const sidecar::SidecarClient& client,
                                                    const SessionRouteContext& route,
                                                    const protocol::v2::OperationContext& context);

}  // namespace wendle::editor::router
