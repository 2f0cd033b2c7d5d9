/*
 * Serves the layer requests in two stages: method and path are first matched to an enum value,
 * then that value selects the operation and the inputs it needs. Because matching comes first, an
 * unknown route is refused before any operation runs. The operation's result, success or failure,
 * goes to the shared route ending.
 */
#include "editor/router/routes/layer_routes.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "editor/router/route_completion.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/routes/layer_operations.hpp"

namespace wendle::editor::router {
namespace {

// Keeps path matching apart from running; a new value needs both a match and a case in
// run_layer_route.
enum class LayerRoute { list, view, preview, drag_layers };

// Methods and segments compare exactly: no other case or spelling matches.
[[nodiscard]] std::optional<LayerRoute> match_layer_route(std::string_view method,
                                                          std::span<const std::string_view> rest) {
  if (method == "GET") {
    // The size is tested before the index, so an empty path is never read. GET with
    // "optional-content/view" has two segments and ends as not found.
    if (rest.size() == 1 && rest[0] == "optional-content") return LayerRoute::list;
    return std::nullopt;
  }
  if (method != "POST") return std::nullopt;
  if (rest.size() == 1 && rest[0] == "drag-layers") return LayerRoute::drag_layers;
  // A POST to "optional-content" alone, or with an unknown second segment, falls through to no
  // match.
  if (rest.size() == 2 && rest[0] == "optional-content") {
    if (rest[1] == "preview") return LayerRoute::preview;
    if (rest[1] == "view") return LayerRoute::view;
  }
  return std::nullopt;
}

[[nodiscard]] base::Result<codec::ReplyText> run_layer_route(
    LayerRoute matched, const sidecar::SidecarClient& client, const SessionRouteContext& route,
    const protocol::v2::OperationContext& context) {
  // Reads take the route's snapshot, changes take the context; only the list uses the query, the
  // others the body.
  switch (matched) {
    case LayerRoute::list:
      return route_optional_content(client, route.snapshot, route.query, route.deadline);
    case LayerRoute::view:
      return route_optional_content_view(client, context, route.body, route.deadline);
    case LayerRoute::preview:
      return route_optional_content_preview(client, context, route.body, route.deadline);
    case LayerRoute::drag_layers:
      return route_drag_layers(client, route.snapshot, route.body, route.deadline);
  }
  // Each enum value returns above. A value added without a case would get here, which is undefined
  // behavior.
  std::unreachable();
}

}  // namespace

RouteAnswer route_layer_requests(const sidecar::SidecarClient& client,
                                 const SessionRouteContext& route,
                                 const protocol::v2::OperationContext& context) {
  const auto matched = match_layer_route(route.method, route.rest);
  if (!matched) return rpc_not_found_error();
  return finish_recorded_route(client, route.snapshot,
                               run_layer_route(*matched, client, route, context));
}

}  // namespace wendle::editor::router
