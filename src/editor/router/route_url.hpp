// The URL of a route request: "http://127.0.0.1" followed by the request's path, parsed by the
// rules of the WHATWG URL standard that a path can reach (the origin is fixed, so only the path,
// the query and the fragment are parsed).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace wendle::editor::router {

struct RouteUrl {
  // The serialized path: "/" before each segment, dot segments resolved, the bytes outside the
  // path set percent-encoded, every "\" read as "/".
  std::string path;
  // The text between "?" and "#", neither encoded nor decoded; none without a "?". (The standard
  // would percent-encode a few bytes here, which form decoding turns back into the same bytes.)
  std::optional<std::string> query;
};

// Refuses with "sidecar_request_invalid" a path that does not begin with "/" (after the origin
// it would become part of the host) and one that is not UTF-8. Otherwise, as the standard does:
// trailing C0 controls and spaces are dropped, tab, line feed and carriage return are removed
// everywhere, and the fragment is cut off.
[[nodiscard]] base::Result<RouteUrl> parse_route_url(std::string_view path);

// The URL path with its leading "/" removed, split at every "/": empty segments stay ("/v1/health/"
// has three segments), and percent escapes are not decoded. Views into `url_path`.
[[nodiscard]] std::vector<std::string_view> split_path_segments(std::string_view url_path);

}  // namespace wendle::editor::router
