#include "editor/router/parsed_route_request.hpp"

#include <utility>

#include "base/json_text_reader.hpp"
#include "editor/calls/call_errors.hpp"
#include "editor/router/form_urlencoded.hpp"
#include "editor/router/router_errors.hpp"

namespace wendle::editor::router {
namespace {

base::Result<base::JsonValue> parse_body(std::optional<std::string_view> body) {
  if (!body) return base::JsonValue::object();
  auto value = base::parse_json_value(*body, kBodyMaxLevels);
  // The reader's message says where the text went wrong; the code is all a caller gets.
  if (!value) return base::fail(router::kSidecarRequestInvalid, value.error().display());
  return std::move(*value);
}

}  // namespace

base::Result<ParsedRouteRequest> parse_route_request(const SidecarRouteRequest& request) {
  if (auto current = sidecar::check_sidecar_instance(request.client); !current)
    return base::fail(std::move(current.error()));
  auto body = parse_body(request.body);
  if (!body) return base::fail(std::move(body.error()));
  auto url = parse_route_url(request.path);
  if (!url) return base::fail(std::move(url.error()));
  auto range = router::parse_range_header(request.range);
  if (!range) return base::fail(std::move(range.error()));
  QueryMap query = url->query ? decode_form_query(*url->query) : QueryMap{};
  return ParsedRouteRequest{std::move(*body), std::move(*url), std::move(query), *range};
}

}  // namespace wendle::editor::router
