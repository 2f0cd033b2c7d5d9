// The page session routes: POST pages/preview, pages/commit, pages/output, pages/history,
// pages/merge/import, pages/merge/remove and pages/merge/output; GET pages/bookmarks. Each runs
// one operation of page_operations.hpp or merge_routes.hpp; its reply is recorded for the route's
// snapshot and answered as compact JSON text. The router itself reads only the selection of a
// merged output from the body (read_merge_selection), before anything is sent.
#pragma once

#include "editor/router/route_request.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::router {

// "sidecar_rpc_not_found" for any other method or path, with nothing sent or recorded; a refused
// merge selection or an operation's failure as it is, with nothing recorded. Blocks for the
// call(s); worker threads only.
[[nodiscard]] RouteAnswer route_page_requests(const sidecar::SidecarClient& client,
                                              const SessionRouteContext& route,
                                              const protocol::v2::OperationContext& context);

}  // namespace wendle::editor::router
