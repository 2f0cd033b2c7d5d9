/*
 * Checks the login and the session id, then hands over to the sidecar. A page output continues in
 * run_page_output, which posts the request, fetches the prepared PDFs and writes them; the
 * bookmark summary is a single GET whose reply is parsed and encoded again. Neither command keeps
 * state of its own between calls.
 */
#include "commands/editor/page_output_commands.hpp"

#include <chrono>
#include <utility>
#include <variant>

#include "app/account/account_gate.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "commands/command_frame.hpp"
#include "commands/editor/page_output_delivery.hpp"
#include "editor/router/session_route_path.hpp"
#include "types/editor_bookmark_summary.hpp"
#include "types/reply_errors.hpp"

namespace wendle::commands {
namespace {

constexpr std::string_view kPageOutputRequestInvalid = "page_output_request_invalid";
constexpr std::string_view kBookmarkSummaryRequestInvalid = "bookmark_summary_request_invalid";
// Gathering the bookmarks can take the sidecar as long as reading the whole document.
constexpr std::chrono::seconds kBookmarkDeadline{120};

}  // namespace

JsonResult editor_page_output(Application& app, app::AuthState& auth,
                              app::EditorSidecarState& state, std::string session_id,
                              types::PageOutputRequest request,
                              std::optional<std::string> output_path,
                              std::optional<std::string> output_directory,
                              std::optional<std::string> base_name) {
  if (auto login = app::require_login(app, auth); !login) return base::fail(login.error());
  if (auto id = check_route_id(session_id, kPageOutputRequestInvalid); !id)
    return base::fail(id.error());
  // Obtained once and passed on, since the POST and the fetch of each output all go through the
  // same client.
  auto client = sidecar_client(borrow_sidecar(app, state));
  if (!client) return base::fail(std::move(client.error()));
  // The targets go on unchecked because the sidecar's reply decides which apply: an extraction
  // wants the output path alone, a split the directory and the base name without a path. A missing
  // or surplus target is therefore reported after the sidecar has prepared the output, not here.
  return run_page_output(*client, session_id, request,
                         PageOutputTargets{.output_path = std::move(output_path),
                                           .output_directory = std::move(output_directory),
                                           .base_name = std::move(base_name)});
}

// One exchange without a body. The route is built before the sidecar is borrowed, so a session id
// that fails never reaches it.
JsonResult editor_bookmark_summary(Application& app, app::AuthState& auth,
                                   app::EditorSidecarState& state, std::string session_id) {
  if (auto login = app::require_login(app, auth); !login) return base::fail(login.error());
  if (auto id = check_route_id(session_id, kBookmarkSummaryRequestInvalid); !id)
    return base::fail(id.error());
  auto path = editor::router::session_route_path(session_id, {"pages", "bookmarks"});
  if (!path) return base::fail(kBookmarkSummaryRequestInvalid);
  // An answer the parser does not accept becomes the bookmark summary's own response error.
  auto summary = record_reply(
      route_to_sidecar(borrow_sidecar(app, state),
                       {.method = "GET", .path = *path, .deadline = kBookmarkDeadline}),
      &types::parse_editor_bookmark_summary, types::kBookmarkSummaryResponseInvalid);
  if (!summary) return base::fail(std::move(summary.error()));
  return record_json(*summary);
}

}  // namespace wendle::commands
