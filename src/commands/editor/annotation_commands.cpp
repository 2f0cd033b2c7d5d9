/*
 * Turns the annotation and stamp commands into POST requests on a session's sidecar routes. Each
 * public body borrows the sidecar access, moves its arguments into a job and hands that to a task
 * runner. The job calls its `_sidecar_call` helper, which builds the path, then the body, posts
 * both and converts the route's answer to JSON or bytes. A request refused here carries a request
 * code, and the reply converters are given a separate response code.
 */
#include "commands/editor/annotation_commands.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <utility>

#include "app/application.hpp"
#include "commands/command_frame.hpp"
#include "editor/router/session_route_path.hpp"
#include "types/stamp_library_request.hpp"

namespace wendle::commands {
namespace {

constexpr std::string_view kAnnotationRequestInvalid = "annotation_request_invalid";
constexpr std::string_view kAnnotationResponseInvalid = "annotation_response_invalid";
constexpr std::string_view kStampRequestInvalid = "annotation_stamp_request_invalid";
constexpr std::string_view kStampResponseInvalid = "annotation_stamp_response_invalid";
constexpr std::string_view kAnnotationFailed = "annotation_command_failed";

// Compared byte for byte, so "Save" is refused. The count must match the strings: a smaller one
// does not compile, and a larger one adds an empty entry that an empty action would match.
constexpr std::array<std::string_view, 4> kStampActions = {"list", "save", "remove", "recent"};

// The annotation routes read the document, never rewrite it: the short deadline.
constexpr std::chrono::seconds kAnnotationDeadline = kGetDeadline;

// Null, not an absent member: the route tells "no page" (the whole document) and "no list" (hide
// every review annotation) from a value by it.
base::JsonValue annotations_body(std::string_view expected_revision,
                                 std::optional<std::uint32_t> page) {
  // Page 0 is the first page and must stay a number: 0 is sent as 0, and only a missing page as
  // null.
  return base::JsonValue{{"expectedRevision", expected_revision}, {"page", json_or_null(page)}};
}

base::JsonValue annotations_view_body(std::string_view expected_revision,
                                      const std::optional<std::string>& preview_id,
                                      const std::optional<std::vector<std::string>>& hidden_ids) {
  // An empty list must not turn into null, as the two mean opposite things: [] hides nothing, null
  // hides every review annotation.
  return base::JsonValue{{"expectedRevision", expected_revision},
                         {"previewId", json_or_null(preview_id)},
                         {"hiddenIds", json_or_null(hidden_ids)}};
}

// The session's annotation route `rest`, or `request_invalid` for a malformed session id.
base::Result<std::string> annotation_path(std::string_view session_id,
                                          std::initializer_list<std::string_view> rest,
                                          std::string_view request_invalid) {
  auto path = editor::router::session_route_path(session_id, rest);
  // The router's own error is replaced by the caller's code, so a malformed id reads differently
  // for annotations and for stamps.
  if (!path) return base::fail(request_invalid);
  return path;
}

// Uses POST for reads too, because the arguments travel in a JSON body. `path` and `body` are only
// borrowed: both must live until the call returns, which a temporary body built in the caller's
// own return expression does.
editor::router::RouteAnswer post_annotation_route(const SidecarAccess& sidecar,
                                                  std::string_view path,
                                                  const base::JsonValue& body) {
  return route_to_sidecar(
      sidecar, {.method = "POST", .path = path, .body = &body, .deadline = kAnnotationDeadline});
}

app::JsonResult annotations_sidecar_call(const SidecarAccess& sidecar, std::string_view session_id,
                                         std::string_view expected_revision,
                                         std::optional<std::uint32_t> page) {
  // The path comes first: with a malformed id the function returns before anything is routed to
  // the sidecar.
  auto path = annotation_path(session_id, {"annotations"}, kAnnotationRequestInvalid);
  if (!path) return base::fail(std::move(path.error()));
  return json_reply(
      post_annotation_route(sidecar, *path, annotations_body(expected_revision, page)),
      kAnnotationResponseInvalid);
}

app::BytesResult annotations_view_sidecar_call(
    const SidecarAccess& sidecar, std::string_view session_id, std::string_view expected_revision,
    const std::optional<std::string>& preview_id,
    const std::optional<std::vector<std::string>>& hidden_ids) {
  auto path = annotation_path(session_id, {"annotations", "view"}, kAnnotationRequestInvalid);
  if (!path) return base::fail(std::move(path.error()));
  // The same post as for the JSON call, but the answer goes through bytes_reply, since a drawn
  // document is PDF data and not a record.
  return bytes_reply(
      post_annotation_route(sidecar, *path,
                            annotations_view_body(expected_revision, preview_id, hidden_ids)),
      kAnnotationResponseInvalid);
}

app::JsonResult stamp_library_sidecar_call(const SidecarAccess& sidecar,
                                           std::string_view session_id,
                                           const types::StampLibraryRequest& request) {
  auto path = annotation_path(session_id, {"stamps"}, kStampRequestInvalid);
  if (!path) return base::fail(std::move(path.error()));
  // The action is the only field of the request checked here; the others go to the route as they
  // are. An unknown action gets the same code as a malformed session id, so the code alone does
  // not tell which of the two was wrong.
  if (std::ranges::find(kStampActions, request.action) == kStampActions.end()) {
    return base::fail(kStampRequestInvalid);
  }
  const base::JsonValue body = types::RecordIo<types::StampLibraryRequest>::to_value(request);
  return json_reply(post_annotation_route(sidecar, *path, body), kStampResponseInvalid);
}

}  // namespace

app::JsonResult editor_annotations(app::Application& app, app::EditorSidecarState& state,
                                   std::string session_id, std::string expected_revision,
                                   std::optional<std::uint32_t> page) {
  // The captures are made before the job starts, so borrow_sidecar runs in the caller and the job
  // itself names neither `app` nor `state`. The strings are moved in, and the job owns them.
  return run_task_body(
      app, kAnnotationFailed,
      [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
       expected_revision = std::move(expected_revision),
       page] { return annotations_sidecar_call(sidecar, session_id, expected_revision, page); });
}

app::BytesResult editor_annotations_view(app::Application& app, app::EditorSidecarState& state,
                                         std::string session_id, std::string expected_revision,
                                         std::optional<std::string> preview_id,
                                         std::optional<std::vector<std::string>> hidden_ids) {
  // Moving an optional keeps whether it holds a value, so a missing list and an empty one are
  // still distinct inside the job.
  return run_bytes_task_body(
      app, kAnnotationFailed,
      [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
       expected_revision = std::move(expected_revision), preview_id = std::move(preview_id),
       hidden_ids = std::move(hidden_ids)] {
        return annotations_view_sidecar_call(sidecar, session_id, expected_revision, preview_id,
                                             hidden_ids);
      });
}

app::JsonResult editor_stamp_library(app::Application& app, app::EditorSidecarState& state,
                                     std::string session_id, types::StampLibraryRequest request) {
  // The header only declares StampLibraryRequest; moving it into the job needs the full type,
  // which this file includes. A stamp job that ends without an answer reports the annotation
  // failure code, as there is no separate one for stamps.
  return run_task_body(app, kAnnotationFailed,
                       [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
                        request = std::move(request)] {
                         return stamp_library_sidecar_call(sidecar, session_id, request);
                       });
}

}  // namespace wendle::commands
