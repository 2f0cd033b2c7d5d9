/*
 * Serves one request in a single pass: the request is parsed, its path is split, the top table is
 * tried, then the session path, and what is left over is not found. The parsed request stays in
 * the entry function's frame, and the helpers work on references to it and on segment views into
 * its URL. JSON and text results go through a finishing step that also takes the client, while
 * byte results are just rewrapped. A failure at one step returns at once, so later steps don't
 * run.
 */
#include "editor/router/route_sidecar_request.hpp"

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/router/lifecycle_routes.hpp"
#include "editor/router/parsed_route_request.hpp"
#include "editor/router/route_arguments.hpp"
#include "editor/router/route_completion.hpp"
#include "editor/router/route_table.hpp"
#include "editor/router/routes/session_modules.hpp"
#include "editor/router/session_route_context.hpp"
#include "editor/router/sessionless_routes.hpp"

namespace wendle::editor::router {
namespace {

// Moves the bytes into the ByteReply alternative of the variant; an error passes through
// unchanged. No client is taken, because bytes skip the finishing step.
RouteAnswer byte_answer(base::Result<ByteReply> bytes) {
  if (!bytes) return base::fail(std::move(bytes.error()));
  return RouteReply{std::move(*bytes)};
}

// The routes the top router serves itself. The `{x}` segment of rows 8 to 11 is the fourth.
RouteAnswer run_top_route(TopRoute route, const SidecarRouteRequest& request,
                          const ParsedRouteRequest& parsed,
                          std::span<const std::string_view> segments) {
  const sidecar::SidecarClient& client = request.client;
  // Every enumerator has a case that returns, and there is no default label, so a compiler that
  // warns about unhandled enumerators can point at a new one. The return after the switch covers a
  // value outside the list.
  switch (route) {
    case TopRoute::shutdown:
      // The request's deadline is not handed to this call, nor to the health call below.
      return finish_json_route(client, route_shutdown(client));
    // The braces keep pdf_path in its own scope; without them the later case labels would jump
    // past its initialization, which does not compile.
    case TopRoute::open_session: {
      auto pdf_path = router::required_json_string(parsed.body, "pdfPath");
      if (!pdf_path) return base::fail(std::move(pdf_path.error()));
      return finish_json_route(client,
                               route_open_session(client, std::move(*pdf_path), request.deadline));
    }
    case TopRoute::create_blank_session:
      return finish_json_route(client, route_create_blank_session(client, request.deadline));
    case TopRoute::health:
      return finish_json_route(client, route_health(client));
    case TopRoute::fonts:
      return finish_text_route(client, route_fonts(client, request.deadline));
    case TopRoute::system_fonts:
      return finish_text_route(client, route_system_fonts(client, request.deadline));
    case TopRoute::icon_search:
      return finish_text_route(client, route_icon_search(client, parsed.query, request.deadline));
    case TopRoute::icon:
      // Index 3 exists because the one row with this target has four segments:
      // "v1/editor/icons/star" gives "star". The font and image rows have five, with the
      // identifier in the same place.
      return finish_text_route(client, route_icon(client, segments[3], request.deadline));
    case TopRoute::font_bytes:
      return byte_answer(route_asset_bytes(client, sidecar::AssetKind::font, segments[3],
                                           parsed.range, request.deadline));
    case TopRoute::image_bytes:
      return byte_answer(route_asset_bytes(client, sidecar::AssetKind::image, segments[3],
                                           parsed.range, request.deadline));
    case TopRoute::image_info:
      return finish_text_route(client, route_image_info(client, segments[3], request.deadline));
  }
  return rpc_not_found_error();
}

RouteAnswer run_session_route(const SessionPath& path, const SidecarRouteRequest& request,
                              const ParsedRouteRequest& parsed) {
  auto snapshot = fix_session_snapshot(request.client, path.session_segment, path.rest, parsed.body,
                                       parsed.query);
  if (!snapshot) return base::fail(std::move(snapshot.error()));
  // For GET "v1/editor/sessions/s1/pages/3" the rest is {"pages", "3"}, which selects the reading
  // module.
  const auto module = find_session_module(request.method, path.rest);
  if (!module) return rpc_not_found_error();
  // The snapshot is moved into this local context, so the result above must not be read again, and
  // nothing may refer to the context once this function has returned.
  const SessionRouteContext route{
      .method = request.method,
      .rest = path.rest,
      .session_segment = path.session_segment,
      .body = parsed.body,
      .query = parsed.query,
      .deadline = request.deadline,
      .range = parsed.range,
      .snapshot = std::move(*snapshot),
  };
  return run_session_module(*module, request.client, route);
}

RouteAnswer run_parsed_route(const SidecarRouteRequest& request, const ParsedRouteRequest& parsed) {
  // Views into the parsed URL, which stays where it is until the answer is returned.
  const std::vector<std::string_view> segments = split_path_segments(parsed.url.path);
  // The top table has to come first: "v1/editor/sessions/blank" also has the shape of a session
  // path with the id "blank". A POST is caught here, while a GET of the same path matches no top
  // row and goes on as a session.
  if (auto top = find_top_route(request.method, segments))
    return run_top_route(*top, request, parsed, segments);
  if (auto session = find_session_path(segments))
    return run_session_route(*session, request, parsed);
  return rpc_not_found_error();
}

}  // namespace

RouteAnswer route_sidecar_request(const SidecarRouteRequest& request) {
  // Must outlive the call below, whose segments are views into the URL held here.
  auto parsed = parse_route_request(request);
  if (!parsed) return base::fail(std::move(parsed.error()));
  return run_parsed_route(request, *parsed);
}

}  // namespace wendle::editor::router
