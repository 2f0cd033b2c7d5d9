/*
 * Dispatches the text editing requests of a session through a constant table that pairs a path
 * pattern with a function. The entry point refuses anything but POST, looks the path up, packs
 * client, snapshot, context and deadline into one target, and hands the operation's result to the
 * shared route ending. The operations share one signature, so a small adapter stands in the table
 * where one path serves two request forms.
 */
#include "editor/router/routes/editing_routes.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "editor/calls/call_errors.hpp"
#include "editor/router/route_completion.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/route_table.hpp"
#include "editor/router/router_errors.hpp"
#include "editor/router/routes/editing_body_members.hpp"
#include "editor/router/routes/editing_operations.hpp"
#include "editor/router/text_preview_operations.hpp"

namespace wendle::editor::router {
namespace {

using EditingOperation = base::Result<codec::ReplyText> (*)(const EditingTarget&,
                                                            const base::JsonValue& body);

// text/source-check: the single check, or the batch check of an "operations" array.
base::Result<codec::ReplyText> route_text_source_check_of_body(const EditingTarget& target,
                                                               const base::JsonValue& body) {
  // A body that is no object has no "operations" either.
  if (!body.contains("operations")) return route_text_source_check(target, body);
  // The member exists at this point, so a null or an object here fails the array test below and
  // does not fall back to the single check.
  const base::JsonValue& operations = body_member(body, "operations");
  if (!operations.is_array()) return base::fail(router::kSidecarRequestInvalid);
  auto converted = router::collect_text_preview_operations(
      operations.get_ref<const base::JsonValue::array_t&>());
  // One item that cannot be converted refuses the whole batch, so no partial list is ever sent.
  if (!converted) return base::fail(std::move(converted.error()));
  return route_text_source_checks(target, std::move(*converted));
}

struct EditingRoute {
  RoutePattern pattern;
  EditingOperation operation;
};

// The search takes the first row that matches, so order would matter if two patterns could match
// one path.
constexpr std::array kEditingRoutes = {
    EditingRoute{"text/preflight", &route_text_preflight},
    EditingRoute{"text/preview", &route_text_preview},
    EditingRoute{"text/commit", &route_text_commit},
    EditingRoute{"text/source-check", &route_text_source_check_of_body},
    EditingRoute{"delete/preview", &route_delete_preview},
    EditingRoute{"sources/delete/prepare", &route_source_delete_prepare},
    EditingRoute{"sources/delete/commit", &route_source_delete_commit},
    EditingRoute{"sources/unicode/inspect", &route_unicode_inspect},
    EditingRoute{"sources/unicode/preview", &route_unicode_preview},
    EditingRoute{"sources/unicode/commit", &route_unicode_commit},
};

}  // namespace

RouteAnswer route_editing_requests(const sidecar::SidecarClient& client,
                                   const SessionRouteContext& route,
                                   const protocol::v2::OperationContext& context) {
  if (route.method != "POST") return rpc_not_found_error();
  const auto found = std::ranges::find_if(
      kEditingRoutes, [&](const EditingRoute& row) { return row.pattern.matches(route.rest); });
  if (found == kEditingRoutes.end()) return rpc_not_found_error();
  const EditingTarget target{
      .client = client, .snapshot = route.snapshot, .context = context, .deadline = route.deadline};
  // The result is passed on unopened, so a failed operation also ends in finish_recorded_route.
  return finish_recorded_route(client, route.snapshot, found->operation(target, route.body));
}

}  // namespace wendle::editor::router
