// The agent's session routes: POST, GET and DELETE under agent/ (chat and analysis runs,
// conversations, memory, outputs and extracts).
// The method and the segments are matched byte for byte against the seventeen routes; anything
// else is "sidecar_rpc_not_found", with nothing read or sent. Identifier segments are handed on
// as they stand. The JSON replies are recorded for the route's snapshot; the extract preview and
// confirm routes answer the stream's bytes as they came. Blocks for the calls (a chat or analysis
// until its task has ended); worker threads only.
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
