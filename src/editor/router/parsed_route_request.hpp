// A route request's parts, read once before any route runs: the body, the URL, the query and the
// byte range.
#pragma once

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/router/query_map.hpp"
#include "editor/router/range_header.hpp"
#include "editor/router/route_request.hpp"
#include "editor/router/route_url.hpp"

namespace wendle::editor::router {

// Request bodies may nest arrays and objects this deep.
inline constexpr int kBodyMaxLevels = 128;

struct ParsedRouteRequest {
  // The request's body itself, or an empty object when there is none. Need not be an object.
  const base::JsonValue& body;
  RouteUrl url;
  // The URL's query, form-decoded; empty without one.
  QueryMap query;
  // Offset 0 and no length without a range text.
  router::ByteRange range;
};

// In this order, the first failure ending it: "sidecar_instance_changed" when the client's
// sidecar is no longer the current one; "sidecar_request_invalid" for a body that nests arrays
// and objects deeper than kBodyMaxLevels and for a path that parse_route_url refuses;
// "sidecar_range_invalid" for a range text parse_range_header refuses, whatever the route.
[[nodiscard]] base::Result<ParsedRouteRequest> parse_route_request(
    const SidecarRouteRequest& request);

}  // namespace wendle::editor::router
