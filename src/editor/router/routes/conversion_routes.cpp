#include "editor/router/routes/conversion_routes.hpp"

#include "editor/router/route_completion.hpp"

namespace wendle::editor::router {

RouteAnswer route_conversion_requests(const sidecar::SidecarClient&, const SessionRouteContext&,
                                      const protocol::v2::OperationContext&) {
  return rpc_not_found_error();
}

}  // namespace wendle::editor::router
