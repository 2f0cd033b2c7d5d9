/*
 * Answers two single-segment POST routes, one listing annotations and one managing stamps. The
 * entry function checks method and path first, then hands the body to a helper that builds one
 * typed request and sends it through run_route_call. The listing request carries only the
 * snapshot, while the stamp request carries the whole operation context. Whatever the helper
 * returns, a refused body included, goes through finish_recorded_route with the route's snapshot.
 */
#include "editor/router/routes/annotation_routes.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "base/json_number_checks.hpp"
#include "editor/calls/call_errors.hpp"
#include "editor/codec/bridge_json.hpp"
#include "editor/router/route_completion.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/router_errors.hpp"
#include "editor/router/routes/editing_body_members.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Annotations = v2::rpc::AnnotationService;

// The page to list: a whole number within 32 bits; one beyond them is refused, while any other
// value leaves the page out, which lists the whole document.
base::Result<std::optional<std::uint32_t>> page_to_list(const base::JsonValue& body) {
  const base::JsonValue& page = body_member(body, "page");
  const auto value = base::json_unsigned_integer(page);
  if (!value) return std::nullopt;
  // Checked before the cast, which would wrap: 4294967296 would become page 0, while 4294967295
  // still passes.
  if (*value > std::numeric_limits<std::uint32_t>::max())
    return base::fail(router::kSidecarRequestInvalid);
  return static_cast<std::uint32_t>(*value);
}

base::Result<codec::ReplyText> route_annotations(const sidecar::SidecarClient& client,
                                                 const v2::SnapshotRef& snapshot,
                                                 const base::JsonValue& body,
                                                 std::chrono::nanoseconds deadline) {
  // Two layers: a failed result is a refused page and ends here, while a successful result holding
  // an empty optional goes on and asks for the whole document.
  const auto page = page_to_list(body);
  if (!page) return base::fail(page.error());
  const v2::AnnotationListRequest request{.snapshot = snapshot, .page = *page};
  return run_route_call<Annotations::ListAnnotations>(client, request, deadline);
}

base::Result<codec::ReplyText> route_stamps(const sidecar::SidecarClient& client,
                                            const v2::OperationContext& context,
                                            const base::JsonValue& body,
                                            std::chrono::nanoseconds deadline) {
  // Converted before the request is built, so a refused body ends here with the codec's error and
  // nothing is sent.
  auto command = codec::bridge_from_json<v2::DtoStampLibraryRequest>(body);
  if (!command) return base::fail(std::move(command.error()));
  const v2::StampRequest request{.context = context, .command = std::move(*command)};
  return run_route_call<Annotations::ManageStamps>(client, request, deadline);
}

}  // namespace

RouteAnswer route_annotation_requests(const sidecar::SidecarClient& client,
                                      const SessionRouteContext& route,
                                      const v2::OperationContext& context) {
  // The size test must come before front() below, which is undefined on an empty path.
  if (route.method != "POST" || route.rest.size() != 1) return rpc_not_found_error();
  const std::string_view segment = route.rest.front();
  if (segment == "annotations") {
    // The helper runs as an argument, so its call has ended before finish_recorded_route starts.
    return finish_recorded_route(
        client, route.snapshot,
        route_annotations(client, route.snapshot, route.body, route.deadline));
  }
  if (segment == "stamps") {
    return finish_recorded_route(client, route.snapshot,
                                 route_stamps(client, context, route.body, route.deadline));
  }
  return rpc_not_found_error();
}

}  // namespace wendle::editor::router
