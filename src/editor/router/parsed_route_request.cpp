/*
 * Reads a route request in one pass and hands back its parts, stopping at the first step that
 * fails with that step's error. The checks run as instance, body depth, URL, then range, so a
 * request with several faults reports the earliest. The body is borrowed, not copied, so the
 * request's body must outlive the result.
 */
#include "editor/router/parsed_route_request.hpp"

#include <utility>

#include "base/json_nesting.hpp"
#include "editor/calls/call_errors.hpp"
#include "editor/router/form_urlencoded.hpp"
#include "editor/router/router_errors.hpp"

namespace wendle::editor::router {
namespace {

// Has static lifetime because the parsed request keeps a reference to its body, which must stay
// valid after parsing returns.
const base::JsonValue kNoBody = base::JsonValue::object();

base::Result<const base::JsonValue*> checked_body(const base::JsonValue* body) {
  if (body == nullptr) return &kNoBody;
  if (!base::json_nests_within(*body, kBodyMaxLevels))
    return base::fail(router::kSidecarRequestInvalid, "the body nests too deep");
  return body;
}

}  // namespace

base::Result<ParsedRouteRequest> parse_route_request(const SidecarRouteRequest& request) {
  if (auto current = sidecar::check_sidecar_instance(request.client); !current)
    return base::fail(std::move(current.error()));
  auto body = checked_body(request.body);
  if (!body) return base::fail(std::move(body.error()));
  auto url = parse_route_url(request.path);
  if (!url) return base::fail(std::move(url.error()));
  auto range = router::parse_range_header(request.range);
  if (!range) return base::fail(std::move(range.error()));
  // Runs before the URL is moved into the result, since it still reads the URL's query.
  QueryMap query = url->query ? decode_form_query(*url->query) : QueryMap{};
  return ParsedRouteRequest{**body, std::move(*url), std::move(query), *range};
}

}  // namespace wendle::editor::router
