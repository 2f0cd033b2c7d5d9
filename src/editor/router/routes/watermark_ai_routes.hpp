// The AI watermark session routes: POST watermarks/ai-prepare, ai-inspect, ai-begin, ai-accept
// and ai-fail.
//
// Not served yet: answers "sidecar_rpc_not_found" until its routes are built.
#pragma once

#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

[[nodiscard]] RouteAnswer route_watermark_ai_requests(
    const sidecar::SidecarClient& client, const SessionRouteContext& route,
    const protocol::v2::OperationContext& context);

}  // namespace wendle::editor::router
