// The Word conversion session routes: POST conversions, conversion-styles and
// conversions/{taskId}/confirm, cancel and export-result; GET conversions/{taskId}/status.
// The method and the segments are matched byte for byte; anything outside these six routes is
// "sidecar_rpc_not_found", with nothing read or sent. The JSON replies are recorded for the
// route's snapshot; the confirm route answers the file's bytes as they came. A conversion start
// leaves a detached watch behind it (on the client's background_pool) that follows the task to
// its end. Blocks for the calls; worker threads only.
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
