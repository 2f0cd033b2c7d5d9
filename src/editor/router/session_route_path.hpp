// The one way a command puts front-end ids and values into a session route's path, so that no
// value can reach another route, another session or another query member than the one meant.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::editor::router {

// A query member; one whose value is none is left out.
struct QueryParam {
  std::string_view name;
  std::optional<std::string_view> value;
};

// "/v1/editor/sessions/" + the session id, "/" + each rest segment, and "?" + the present
// members as name=value pairs joined by "&", names and values form-encoded (a revision
// "x&limit=0" stays one value). Fails with "sidecar_request_invalid" when the session id is not
// 1 to 128 ASCII letters, digits, "-" and "_", or when a rest segment would not reach the route
// as it is: a "." or ".." segment, or one holding a byte the URL parser would change or read as
// a delimiter (any byte outside "!" to "~", and " # % / < > ? \ ^ ` { }).
[[nodiscard]] base::Result<std::string> session_route_path(
    std::string_view session_id, std::span<const std::string_view> rest,
    std::initializer_list<QueryParam> query = {});

// The same for segments written out in place.
[[nodiscard]] inline base::Result<std::string> session_route_path(
    std::string_view session_id, std::initializer_list<std::string_view> rest,
    std::initializer_list<QueryParam> query = {}) {
  return session_route_path(session_id, std::span(rest.begin(), rest.size()), query);
}

}  // namespace wendle::editor::router
