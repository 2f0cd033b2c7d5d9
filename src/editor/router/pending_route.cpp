/*
 * Keeps everything a route call needs by value, then lends it out as a request of views when the
 * call is made. The three box functions differ only in the range and deadline they fill in, and
 * all end in the same constructor. Running builds the request from the stored members and routes
 * it at once, so the views are used while their owner is alive.
 */
#include "editor/router/pending_route.hpp"

#include <utility>

#include "editor/router/route_sidecar_request.hpp"

namespace wendle::editor::router {

PendingRoute::PendingRoute(sidecar::SidecarClient client, std::string method, std::string path,
                           std::optional<base::JsonValue> body, std::optional<std::string> range,
                           std::chrono::nanoseconds deadline)
    : client_{std::move(client)},
      method_{std::move(method)},
      path_{std::move(path)},
      body_{std::move(body)},
      range_{std::move(range)},
      deadline_{deadline} {}

// The method, path, body and range point at the members, so the result must not be used after this
// object is moved or destroyed. A missing body becomes a null pointer, which parse_route_request
// reads as an empty object.
SidecarRouteRequest PendingRoute::request() const {
  return SidecarRouteRequest{
      .client = client_,
      .method = method_,
      .path = path_,
      .body = body_ ? &*body_ : nullptr,
      .range = range_ ? std::optional<std::string_view>{*range_} : std::nullopt,
      .deadline = deadline_,
  };
}

// Callable only on an rvalue, as in std::move(pending).run(). The temporary request lives until
// the call returns, and so do the members it views.
RouteAnswer PendingRoute::run() && { return route_sidecar_request(request()); }

PendingRoute box_route_request(sidecar::SidecarClient client, std::string method, std::string path,
                               std::optional<base::JsonValue> body,
                               std::chrono::nanoseconds deadline) {
  return PendingRoute{std::move(client), std::move(method), std::move(path),
                      std::move(body),   std::nullopt,      deadline};
}

// An absent range here gives the same request as box_route_request.
PendingRoute box_route_request_with_range(sidecar::SidecarClient client, std::string method,
                                          std::string path, std::optional<base::JsonValue> body,
                                          std::optional<std::string> range,
                                          std::chrono::nanoseconds deadline) {
  return PendingRoute{std::move(client), std::move(method), std::move(path),
                      std::move(body),   std::move(range),  deadline};
}

PendingRoute box_route_request_fixed_deadline(sidecar::SidecarClient client, std::string method,
                                              std::string path,
                                              std::optional<base::JsonValue> body) {
  return PendingRoute{std::move(client), std::move(method), std::move(path),
                      std::move(body),   std::nullopt,      kFixedRouteDeadline};
}

}  // namespace wendle::editor::router
