// The top router: the one entry through which commands reach the sidecar.
#pragma once

#include "editor/router/route_request.hpp"

namespace wendle::editor::router {

// Reads the request once (parse_route_request), then serves it by the first route that matches
// (route_table.hpp): a lifecycle, session-opening or session-less route itself, or a session path
// by fixing its snapshot (fix_session_snapshot) and handing it to the module router that owns the
// rest of the path. No route: "sidecar_rpc_not_found", but a session path only after its snapshot
// was fixed, so that the snapshot's failure comes first. Every failure is final; nothing is
// retried here. Blocks the calling worker until the answer is there; each sidecar call made for
// the request is bounded by the request's deadline (or by its own fixed one).
[[nodiscard]] RouteAnswer route_sidecar_request(const SidecarRouteRequest& request);

}  // namespace wendle::editor::router
