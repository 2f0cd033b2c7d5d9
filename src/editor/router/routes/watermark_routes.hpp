// The watermark session routes: POST watermarks/{action} for the thirteen watermark actions and
// POST watermark-addition/{action} for the watermark-addition dialog (any action text, checked by
// the codec). Every success is recorded against the session (record_route_reply) and answered as
// compact JSON; analyze and find-similar follow their sidecar task to its end.
//
// Blocks for its calls; worker threads only.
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
