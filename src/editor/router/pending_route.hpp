// A route request made now and run later: the shared way for commands to hand a request to the
// router. Nothing is checked, parsed or sent until run().
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "editor/router/route_request.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::router {

// Owns its client, texts and body, so it may be moved to another worker and run there. Dropping it
// unrun sends nothing.
class PendingRoute {
 public:
  PendingRoute(sidecar::SidecarClient client, std::string method, std::string path,
               std::optional<base::JsonValue> body, std::optional<std::string> range,
               std::chrono::nanoseconds deadline);

  // Routes the request (route_sidecar_request) on the calling worker and returns its answer.
  // Blocks; runs once.
  [[nodiscard]] RouteAnswer run() &&;

  // The request as it will be routed; views into this object.
  [[nodiscard]] SidecarRouteRequest request() const;

 private:
  sidecar::SidecarClient client_;
  std::string method_;
  std::string path_;
  std::optional<base::JsonValue> body_;
  std::optional<std::string> range_;
  std::chrono::nanoseconds deadline_;
};

// No range; the caller's deadline.
[[nodiscard]] PendingRoute box_route_request(sidecar::SidecarClient client, std::string method,
                                             std::string path, std::optional<base::JsonValue> body,
                                             std::chrono::nanoseconds deadline);

// The caller's range and deadline.
[[nodiscard]] PendingRoute box_route_request_with_range(sidecar::SidecarClient client,
                                                        std::string method, std::string path,
                                                        std::optional<base::JsonValue> body,
                                                        std::optional<std::string> range,
                                                        std::chrono::nanoseconds deadline);

inline constexpr std::chrono::seconds kFixedRouteDeadline{15};

// No range; always kFixedRouteDeadline.
[[nodiscard]] PendingRoute box_route_request_fixed_deadline(sidecar::SidecarClient client,
                                                            std::string method, std::string path,
                                                            std::optional<base::JsonValue> body);

}  // namespace wendle::editor::router
