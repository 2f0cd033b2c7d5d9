#include "editor/router/routes/watermark_ai_routes.hpp"

#include "editor/router/route_completion.hpp"

namespace wendle::editor::router {

RouteAnswer route_watermark_ai_requests(const sidecar::SidecarClient&, const SessionRouteContext&,
                                        const protocol::v2::OperationContext&) {
  return rpc_not_found_error();
}

}  // namespace wendle::editor::router
