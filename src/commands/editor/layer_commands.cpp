/*
 * Turns the layer commands into sidecar calls. List, view and preview go through optional_content,
 * which writes out the JSON value it gets back; the PDF command builds its own query path and
 * returns bytes. Drag layers runs as a task that holds the request against fixed bounds, then
 * posts it. The PDF and drag commands settle their checks before they call the route, so a refused
 * request is not sent.
 */
#include "commands/editor/layer_commands.hpp"

#include <cmath>
#include <string_view>
#include <utility>

#include "app/application.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "base/json_writer.hpp"
#include "base/path_safe_id.hpp"
#include "commands/command_frame.hpp"
#include "commands/editor/optional_content_exchange.hpp"
#include "editor/router/session_route_path.hpp"
#include "types/drag_layers_request.hpp"
#include "types/optional_content_request.hpp"

namespace wendle::commands {
namespace {

// One code for each stage: a request refused here, a reply that cannot be used, and a task that
// ended without an answer.
constexpr std::string_view kDragRequestInvalid = "drag_projection_request_invalid";
constexpr std::string_view kDragResponseInvalid = "drag_projection_response_invalid";
constexpr std::string_view kDragFailed = "drag_projection_failed";

// The projection's bounds: enough for every object a user can hold at once, small enough that one
// request cannot make the sidecar render without end.
constexpr std::size_t kMaxDragGroups = 8;
constexpr double kMinDragScale = 0.1;
constexpr double kMaxDragScale = 4.0;
constexpr std::size_t kMaxDragRevisionBytes = 128;
constexpr std::size_t kMaxDragKeyBytes = 200;
// With at most 8 groups, one request names up to 8 * 1000 = 8000 targets, and at 200 bytes each
// their ids come to 1,600,000 bytes at most.
constexpr std::size_t kMaxDragTargets = 1000;
constexpr std::size_t kMaxDragTargetBytes = 200;

// Lengths are in bytes, so text beyond ASCII reaches a limit with fewer characters. The limit
// itself is allowed: a key of 200 bytes passes, one of 201 does not, and empty text fails.
bool has_length_in(std::string_view text, std::size_t most) {
  return !text.empty() && text.size() <= most;
}

bool drag_group_in_bounds(const types::DragLayerGroup& group) {
  if (!has_length_in(group.key, kMaxDragKeyBytes)) return false;
  // The count is checked before the loop, which therefore looks at no more than 1000 targets.
  if (group.target_ids.empty() || group.target_ids.size() > kMaxDragTargets) return false;
  for (const auto& target : group.target_ids) {
    if (!has_length_in(target, kMaxDragTargetBytes)) return false;
  }
  return true;
}

bool drag_request_in_bounds(const types::DragLayersRequest& request) {
  if (request.groups.empty() || request.groups.size() > kMaxDragGroups) return false;
  // NaN compares false with both bounds and would slip through the range test that follows, so it
  // has to be refused here.
  if (!std::isfinite(request.scale)) return false;
  if (request.scale < kMinDragScale || request.scale > kMaxDragScale) return false;
  if (!has_length_in(request.revision, kMaxDragRevisionBytes)) return false;
  if (!has_length_in(request.view_revision, kMaxDragRevisionBytes)) return false;
  // One group out of bounds refuses the whole request; nothing is trimmed to fit.
  for (const auto& group : request.groups) {
    if (!drag_group_in_bounds(group)) return false;
  }
  return true;
}

// The list action comes with a page and no request; view and preview come with a request and page
// 0.
app::JsonResult optional_content(app::Application& app, app::EditorSidecarState& state,
                                 std::string_view session_id, std::string_view action,
                                 std::uint64_t page,
                                 const std::optional<types::OptionalContentRequest>& request) {
  auto value =
      optional_content_request(borrow_sidecar(app, state), session_id, action, page, request);
  if (!value) return base::fail(std::move(value.error()));
  return JsonText{base::write_json(*value)};
}

app::JsonResult drag_layers_sidecar_call(const SidecarAccess& sidecar, std::string_view session_id,
                                         const types::DragLayersRequest& request) {
  auto path = editor::router::session_route_path(session_id, {"drag-layers"});
  // A session id that gives no path and a request out of bounds share one code, and both are
  // settled before the body is built.
  if (!path || !drag_request_in_bounds(request)) return base::fail(kDragRequestInvalid);
  // The call below takes this value by address, so it must stay alive until route_to_sidecar has
  // returned.
  const base::JsonValue body = types::RecordIo<types::DragLayersRequest>::to_value(request);
  return json_reply(
      route_to_sidecar(
          sidecar,
          {.method = "POST", .path = *path, .body = &body, .deadline = kOptionalContentDeadline}),
      kDragResponseInvalid);
}

}  // namespace

app::JsonResult editor_optional_content(app::Application& app, app::EditorSidecarState& state,
                                        std::string session_id, std::uint64_t page) {
  return optional_content(app, state, session_id, "list", page, std::nullopt);
}

app::JsonResult editor_optional_content_view(app::Application& app, app::EditorSidecarState& state,
                                             std::string session_id,
                                             types::OptionalContentRequest request) {
  return optional_content(app, state, session_id, "view", 0, request);
}

app::JsonResult editor_optional_content_preview(app::Application& app,
                                                app::EditorSidecarState& state,
                                                std::string session_id,
                                                types::OptionalContentRequest request) {
  return optional_content(app, state, session_id, "preview", 0, request);
}

app::BytesResult editor_optional_content_pdf(app::Application& app, app::EditorSidecarState& state,
                                             std::string session_id, std::string revision,
                                             std::string view_revision,
                                             std::optional<std::string> preview_id) {
  // An absent preview id is accepted; one that is given must meet the same rule as the two
  // revisions.
  const bool plain_ids = base::is_path_safe_id(revision) && base::is_path_safe_id(view_revision) &&
                         (!preview_id || base::is_path_safe_id(*preview_id));
  if (!plain_ids) return base::fail(kOptionalContentRequestInvalid);
  // The preview id is handed on as an optional, so the path builder can tell an absent one from an
  // empty one.
  auto path = editor::router::session_route_path(
      session_id, {"optional-content", "pdf"},
      {{"revision", revision}, {"viewRevision", view_revision}, {"previewId", preview_id}});
  if (!path) return base::fail(kOptionalContentRequestInvalid);
  return bytes_reply(
      route_to_sidecar(borrow_sidecar(app, state),
                       {.method = "GET", .path = *path, .deadline = kOptionalContentDeadline}),
      kOptionalContentResponseInvalid);
}

app::JsonResult editor_drag_layers(app::Application& app, app::EditorSidecarState& state,
                                   std::string session_id, types::DragLayersRequest request) {
  // The sidecar access is borrowed before the task starts, and the session id and request are
  // moved into the closure, so the task owns them and does not depend on this call's parameters.
  // The bounds are checked inside the task, not here.
  return run_task_body(app, kDragFailed,
                       [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
                        request = std::move(request)] {
                         return drag_layers_sidecar_call(sidecar, session_id, request);
                       });
}

}  // namespace wendle::commands
