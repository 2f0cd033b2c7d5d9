// The AI watermark session routes: POST watermarks/ai-prepare, ai-inspect, ai-begin, ai-accept
// and ai-fail. ai-begin reads the Begin stream into the frozen model-request material (or the
// advice the sidecar already holds), under the checks of material_assembly.hpp; it is never looked
// up or sent again. Every success is recorded against the session and answered as compact JSON.
//
// Blocks for its calls; worker threads only.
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
