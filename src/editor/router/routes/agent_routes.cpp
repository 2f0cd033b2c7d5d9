#include "editor/router/routes/agent_routes.hpp"

#include "editor/router/route_completion.hpp"

namespace wendle::editor::router {

RouteAnswer route_agent_requests(const sidecar::SidecarClient&, const SessionRouteContext&,
                                 const protocol::v2::OperationContext&) {
  return rpc_not_found_error();
}

}  // namespace wendle::editor::router
