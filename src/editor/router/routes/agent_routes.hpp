// The agent's session routes: POST, GET and DELETE under agent/ (chat and analysis runs,
// conversations, memory, outputs and extracts).
//
// Not served yet: answers "sidecar_rpc_not_found" until its routes are built.
#pragma once

#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

[[nodiscard]] RouteAnswer route_agent_requests(const sidecar::SidecarClient& client,
                                               const SessionRouteContext& route,
                                               const protocol::v2::OperationContext& context);

}  // namespace wendle::editor::router
