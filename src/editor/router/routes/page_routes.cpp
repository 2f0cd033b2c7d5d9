/*
 * Picks a page operation from the method and path segments, runs it, and hands its result to
 * finish_recorded_route. Matching is kept apart from running: match_page_route turns the request
 * into a PageRoute or nothing, and run_page_route switches on that value. A request that matches
 * nothing is answered before the client is used.
 */
#include "editor/router/routes/page_routes.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "editor/router/route_completion.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/routes/merge_body.hpp"
#include "editor/router/routes/merge_routes.hpp"
#include "editor/router/routes/page_operations.hpp"

namespace wendle::editor::router {
namespace {

// A new route needs a value here, a row in match_page_route and a case in run_page_route. A value
// that is matched but has no case would run into std::unreachable, which is undefined behaviour.
enum class PageRoute {
  bookmarks,
  preview,
  commit,
  output,
  history,
  merge_import,
  merge_remove,
  merge_output
};

// Methods and segments compare exactly: no other case, spelling or number of segments matches.
[[nodiscard]] std::optional<PageRoute> match_page_route(std::string_view method,
                                                        std::span<const std::string_view> rest) {
  // The empty check must come first, because indexing an empty span is undefined. Further down, a
  // segment is likewise read only after the size has been compared.
  if (rest.empty() || rest[0] != "pages") return std::nullopt;
  if (method == "GET") {
    if (rest.size() == 2 && rest[1] == "bookmarks") return PageRoute::bookmarks;
    return std::nullopt;
  }
  if (method != "POST") return std::nullopt;
  // The segments {"pages", "merge"} end here without a match, since merge needs a third segment.
  if (rest.size() == 2) {
    if (rest[1] == "commit") return PageRoute::commit;
    if (rest[1] == "output") return PageRoute::output;
    if (rest[1] == "preview") return PageRoute::preview;
    if (rest[1] == "history") return PageRoute::history;
    return std::nullopt;
  }
  if (rest.size() == 3 && rest[1] == "merge") {
    if (rest[2] == "import") return PageRoute::merge_import;
    if (rest[2] == "remove") return PageRoute::merge_remove;
    if (rest[2] == "output") return PageRoute::merge_output;
  }
  return std::nullopt;
}

[[nodiscard]] base::Result<codec::ReplyText> run_page_route(
    PageRoute matched, const sidecar::SidecarClient& client, const SessionRouteContext& route,
    const protocol::v2::OperationContext& context) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // route that was forgotten here.
  switch (matched) {
    // Bookmarks is the one case that leaves the context unused.
    case PageRoute::bookmarks:
      return route_pages_bookmarks(client, route.snapshot, route.deadline);
    case PageRoute::preview:
      return route_pages_preview(client, context, route.body, route.deadline);
    case PageRoute::commit:
      return route_pages_commit(client, context, route.body, route.deadline);
    case PageRoute::output:
      return route_pages_output(client, context, route.body, route.deadline);
    case PageRoute::history:
      return route_pages_history(client, context, route.body, route.deadline);
    case PageRoute::merge_import:
      return route_merge_import(client, context, route.body, route.deadline);
    case PageRoute::merge_remove:
      return route_merge_remove(client, context, route.body, route.deadline);
    case PageRoute::merge_output:
      // The selection is read before the operation starts, so a refused one sends nothing.
      return base::and_then(read_merge_selection(route.body), [&](MergeSelection selection) {
        return route_merge_output(client, context, std::move(selection), route.deadline);
      });
  }
  std::unreachable();
}

}  // namespace

RouteAnswer route_page_requests(const sidecar::SidecarClient& client,
                                const SessionRouteContext& route,
                                const protocol::v2::OperationContext& context) {
  const auto matched = match_page_route(route.method, route.rest);
  if (!matched) return rpc_not_found_error();
  // The operation runs as an argument, so its call has ended before finish_recorded_route starts.
  // That function gets failures as well as replies.
  return finish_recorded_route(client, route.snapshot,
                               run_page_route(*matched, client, route, context));
}

}  // namespace wendle::editor::router
