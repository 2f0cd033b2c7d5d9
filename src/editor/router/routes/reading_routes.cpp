/*
 * Matches a request against the reading routes, runs the operation that fits and passes its result
 * to finish_recorded_route. Matching and running happen in one step, so an empty optional means
 * that no route fitted and no operation was started.
 */
#include "editor/router/routes/reading_routes.hpp"

#include <optional>
#include <span>
#include <string_view>

#include "editor/router/route_completion.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/routes/reading_operations.hpp"

namespace wendle::editor::router {
namespace {

using Segments = std::span<const std::string_view>;

// The reading operation for the method and rest segments, or none when no row matches.
std::optional<base::Result<codec::ReplyText>> run_reading_operation(
    const ReadingTarget& target, const SessionRouteContext& route) {
  const Segments rest = route.rest;
  const std::size_t n = rest.size();
  if (route.method == "POST") {
    // The count is tested before the segments are indexed, here and in the rows below, because
    // reading past the end of a span is undefined.
    if (n == 2 && rest[0] == "pages" && rest[1] == "batch")
      return route_pages_batch(target, route.body);
    if (n == 1 && rest[0] == "search") return route_search(target, route.body);
    return std::nullopt;
  }
  if (route.method != "GET" || n < 2 || rest[0] != "pages") return std::nullopt;
  // The second segment can be anything, so "bookmarks" would be taken as a page here and refused
  // as a bad number, not reported as unmatched. It is route_page_requests that matches that path.
  if (n == 2) return route_page(target, rest[1]);
  if (n == 3 && rest[2] == "sources") return route_page_sources(target, rest[1], route.query);
  if (n == 4 && rest[2] == "sources")
    return route_page_source(target, rest[1], rest[3], route.query);
  if (n == 4 && rest[2] == "properties") return route_page_properties(target, rest[1], rest[3]);
  return std::nullopt;
}

}  // namespace

RouteAnswer route_reading_requests(const sidecar::SidecarClient& client,
                                   const SessionRouteContext& route) {
  const ReadingTarget target{
      .client = client, .snapshot = route.snapshot, .deadline = route.deadline};
  auto reply = run_reading_operation(target, route);
  // This tests the outer optional only. An operation that ran and failed is a filled optional
  // holding an error, and it goes on to finish_recorded_route.
  if (!reply) return rpc_not_found_error();
  return finish_recorded_route(client, route.snapshot, std::move(*reply));
}

}  // namespace wendle::editor::router
