/*
 * Matches a session request's method and path segments to one read and runs it. GET requests are
 * told apart first by the number of segments and then by their text; the one POST shape is tested
 * separately. The byte reads give back their own answer as it is, while the session summary and
 * the image asset come as a reply text that still has to pass through finish_recorded_route. A
 * request that matches nothing falls through to the not-found error without a call being made.
 */
#include "editor/router/routes/resource_routes.hpp"

#include <span>
#include <string>
#include <utility>

#include "editor/router/route_completion.hpp"
#include "editor/router/route_operation.hpp"
#include "editor/router/routes/resource_reads.hpp"
#include "editor/sidecar/session_table.hpp"
#include "protocol/messages/methods.hpp"

namespace wendle::editor::router {
namespace {

namespace v2 = protocol::v2;
using Segments = std::span<const std::string_view>;

// GetSession under its own fixed deadline, whatever the request's. The session object is built
// here as a value tree, not written by the codec.
base::Result<codec::ReplyText> session_summary(const sidecar::SidecarClient& client,
                                               const SessionRouteContext& route) {
  // Only the session id goes into the lookup; the snapshot's revision plays no part in it.
  auto summary = sidecar::get_session_summary(client, route.snapshot.session_id);
  if (!summary) return base::fail(std::move(summary.error()));
  return base::transform(
      sidecar::session_summary_json(client, *summary),
      [](const base::JsonValue& session) { return codec::reply_text_of_tree(session); });
}

RouteAnswer route_get(const sidecar::SidecarClient& client, const SessionRouteContext& route) {
  const Segments rest = route.rest;
  // Choosing by size first keeps every index below within bounds: rest[2] is read only when there
  // are three segments.
  switch (rest.size()) {
    case 0:
      return finish_recorded_route(client, route.snapshot, session_summary(client, route));
    case 1:
      if (rest[0] == "pdf") return route_document_bytes(client, route);
      break;
    case 2:
      if (rest[0] == "optional-content" && rest[1] == "pdf")
        return route_layer_view_bytes(client, route);
      break;
    case 3:
      // Here the middle segment is a fixed word, whereas in the three shapes below it is an id
      // handed on unread: images/7/asset asks for element "7".
      if (rest[0] == "pages" && rest[1] == "merge" && rest[2] == "thumbnail")
        return route_merge_thumbnail_bytes(client, route);
      if (rest[0] == "images" && rest[2] == "asset") {
        return finish_recorded_route(
            client, route.snapshot,
            route_image_asset(client, route.snapshot, rest[1], route.deadline));
      }
      if (rest[0] == "previews" && rest[2] == "pdf")
        return route_preview_bytes(client, route, rest[1]);
      if (rest[0] == "page-outputs" && rest[2] == "pdf")
        return route_page_output_bytes(client, route, rest[1]);
      break;
    default:
      break;
  }
  // Near misses end here too: pages/3/thumbnail has three segments but fits none of the patterns.
  return rpc_not_found_error();
}

}  // namespace

RouteAnswer route_resource_requests(const sidecar::SidecarClient& client,
                                    const SessionRouteContext& route) {
  // A GET is settled entirely in route_get, so GET annotations/view ends as not found there and
  // never reaches the POST test.
  if (route.method == "GET") return route_get(client, route);
  const Segments rest = route.rest;
  if (route.method == "POST" && rest.size() == 2 && rest[0] == "annotations" && rest[1] == "view")
    return route_annotation_view_bytes(client, route);
  return rpc_not_found_error();
}

base::Result<codec::ReplyText> route_image_asset(const sidecar::SidecarClient& client,
                                                 const v2::SnapshotRef& snapshot,
                                                 std::string_view element_id,
                                                 std::chrono::nanoseconds deadline) {
  // The request owns its text, so the id is copied out of the path view.
  const v2::SourceImageRequest request{.snapshot = snapshot, .element_id = std::string{element_id}};
  return run_route_call<v2::rpc::ResourceService::ExtractSourceImage>(client, request, deadline);
}

}  // namespace wendle::editor::router
