/*
 * Posts edit requests to the routes of a document session and hands back the sidecar's JSON. Each
 * command picks its route segments and its pair of error codes and leaves the rest to post_edit,
 * which checks the session id, builds the path, serialises the request and sends it. The text
 * preview also records a telemetry event once its outcome is known. To add an edit, define a code
 * pair and a command that calls post_edit.
 */
#include "commands/editor/text_edit_commands.hpp"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "app/telemetry/telemetry_error_category.hpp"
#include "app/telemetry/track_event.hpp"
#include "editor/router/session_route_path.hpp"
#include "types/record_io.hpp"

namespace wendle::commands {
namespace {

// The two codes a command answers of its own: a request it cannot send, a reply it cannot pass on.
struct EditCodes {
  // Answered when the session id is refused or the route cannot be built, so nothing has been
  // sent.
  std::string_view request_invalid;
  // Handed to json_reply for an answer that cannot be passed on; by then the sidecar has been
  // asked, and a commit may have taken effect.
  std::string_view response_invalid;
};

// The codes are part of what callers receive, so changing a string here changes the command's
// visible errors.
constexpr EditCodes kPreflightCodes{"text_preflight_request_invalid",
                                    "text_preflight_response_invalid"};
constexpr EditCodes kPreviewCodes{"text_preview_request_invalid", "text_preview_response_invalid"};
constexpr EditCodes kCommitCodes{"text_commit_request_invalid", "text_commit_response_invalid"};
constexpr EditCodes kSourceCheckCodes{"source_text_check_request_invalid",
                                      "source_text_check_response_invalid"};
constexpr EditCodes kDeletePreviewCodes{"delete_preview_request_invalid",
                                        "delete_preview_response_invalid"};
constexpr EditCodes kPagePreviewCodes{"page_preview_request_invalid",
                                      "page_preview_response_invalid"};
// Page commits share their request type with text and unknown-character commits; the separate
// codes show which of the three failed.
constexpr EditCodes kPageCommitCodes{"page_commit_request_invalid", "page_commit_response_invalid"};
constexpr EditCodes kPageHistoryCodes{"page_history_request_invalid",
                                      "page_history_response_invalid"};
constexpr EditCodes kUnicodePreviewCodes{"unknown_unicode_preview_request_invalid",
                                         "unknown_unicode_preview_response_invalid"};
constexpr EditCodes kUnicodeCommitCodes{"unknown_unicode_commit_request_invalid",
                                        "unknown_unicode_commit_response_invalid"};

// POSTs `request` to the session's route `rest` and passes the reply on. The id is checked
// before the sidecar is started.
template <class Request>
JsonResult post_edit(const SidecarAccess& sidecar, std::string_view session_id,
                     std::initializer_list<std::string_view> rest, const Request& request,
                     EditCodes codes) {
  // Passing the command's code into the check makes a bad id come back under that command's name,
  // such as "text_commit_request_invalid".
  if (auto checked = check_route_id(session_id, codes.request_invalid); !checked) {
    return base::fail(std::move(checked.error()));
  }
  auto path = editor::router::session_route_path(session_id, rest);
  // The builder's error is swapped for the command's own code, so both ways of refusing a request
  // look the same to the caller.
  if (!path) return base::fail(codes.request_invalid);
  // Kept in a named local because RouteCall takes its address; it has to outlive the call below.
  const base::JsonValue body = types::RecordIo<Request>::to_value(request);
  // No record type is involved, unlike the source commands: the contents of the reply are not
  // checked against an expected shape here.
  return json_reply(
      route_to_sidecar(
          sidecar,
          RouteCall{.method = "POST", .path = *path, .body = &body, .deadline = kPostDeadline}),
      codes.response_invalid);
}

}  // namespace

JsonResult editor_text_preflight(Application& app, EditorSidecarState& state,
                                 std::string session_id, types::TextPreflightRequest request) {
  return post_edit(borrow_sidecar(app, state), session_id, {"text", "preflight"}, request,
                   kPreflightCodes);
}

// Previews the edit, then reports the outcome to telemetry before returning it. The event does not
// alter the result the caller gets.
JsonResult editor_text_preview(Application& app, AuthState& auth, TelemetryState& telemetry,
                               EditorSidecarState& state, std::string session_id,
                               types::TextPreviewRequest request) {
  // post_edit takes the request by const reference, so its operations can still be counted
  // afterwards.
  JsonResult previewed = post_edit(borrow_sidecar(app, state), session_id, {"text", "preview"},
                                   request, kPreviewCodes);
  if (previewed) {
    // Sends the number of operations, not their contents: a request with three edits gives
    // operationCount 3.
    app::track_event(app, auth, telemetry, "pdf_preview_succeeded",
                     base::JsonValue{{"operationCount", request.operations.size()}});
  } else {
    // Reached for every failure of post_edit, including a session id refused before anything was
    // sent. The error code is reduced to its category first, and the error itself is left in place
    // for the caller.
    app::track_event(
        app, auth, telemetry, "pdf_preview_failed",
        base::JsonValue{{"errorCode", app::telemetry_error_category(previewed.error().code)}});
  }
  return previewed;
}

JsonResult editor_text_commit(Application& app, EditorSidecarState& state, std::string session_id,
                              types::TextCommitRequest request) {
  // Sent as soon as it is called: nothing here checks that a preview came first.
  return post_edit(borrow_sidecar(app, state), session_id, {"text", "commit"}, request,
                   kCommitCodes);
}

JsonResult editor_source_text_check(Application& app, EditorSidecarState& state,
                                    std::string session_id, types::SourceTextCheckRequest request) {
  return post_edit(borrow_sidecar(app, state), session_id, {"text", "source-check"}, request,
                   kSourceCheckCodes);
}

JsonResult editor_delete_preview(Application& app, EditorSidecarState& state,
                                 std::string session_id, types::DeletePreviewRequest request) {
  return post_edit(borrow_sidecar(app, state), session_id, {"delete", "preview"}, request,
                   kDeletePreviewCodes);
}

JsonResult editor_page_preview(Application& app, EditorSidecarState& state, std::string session_id,
                               types::PageMutationRequest request) {
  // The "pages" routes posted here have no page number after "pages", unlike the source list's
  // path; the whole request is in the body.
  return post_edit(borrow_sidecar(app, state), session_id, {"pages", "preview"}, request,
                   kPagePreviewCodes);
}

JsonResult editor_page_commit(Application& app, EditorSidecarState& state, std::string session_id,
                              types::TextCommitRequest request) {
  // Takes the same request type as the text commit, so the route is what decides which kind of
  // edit is committed.
  return post_edit(borrow_sidecar(app, state), session_id, {"pages", "commit"}, request,
                   kPageCommitCodes);
}

JsonResult editor_page_history(Application& app, EditorSidecarState& state, std::string session_id,
                               types::PageHistoryRequest request) {
  return post_edit(borrow_sidecar(app, state), session_id, {"pages", "history"}, request,
                   kPageHistoryCodes);
}

JsonResult editor_unknown_unicode_preview(Application& app, EditorSidecarState& state,
                                          std::string session_id,
                                          types::UnknownUnicodePreviewRequest request) {
  // Shares the "sources/unicode" branch with the inspection in the source commands, but the reply
  // is passed on as plain JSON.
  return post_edit(borrow_sidecar(app, state), session_id, {"sources", "unicode", "preview"},
                   request, kUnicodePreviewCodes);
}

JsonResult editor_unknown_unicode_commit(Application& app, EditorSidecarState& state,
                                         std::string session_id, types::TextCommitRequest request) {
  // Uses the common commit request again; sending it to "text/commit" would compile just as well,
  // so keep route and codes in step.
  return post_edit(borrow_sidecar(app, state), session_id, {"sources", "unicode", "commit"},
                   request, kUnicodeCommitCodes);
}

}  // namespace wendle::commands
