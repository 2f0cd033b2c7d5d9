/*
 * Answers each reading request with rpc_not_found_error(), using neither the client nor the route.
 */
#include "editor/grpc/routes/reading_routes.hpp"

#include "editor/grpc/router/route_completion.hpp"

namespace wendle::editor::router {

RouteAnswer route_reading_requests(const sidecar::SidecarClient&, const SessionRouteContext&) {
  return rpc_not_found_error();
}

}  // namespace wendle::editor::router
