/*
 * Obtains an editor session from the sidecar, either by a GET on a session that is already known
 * or by a POST of the file's path. Both ways first need a client from ensure_sidecar_client, and
 * both read the reply through session_from_answer, so a new and a reopened session are parsed
 * alike. Only the POST writes to the shared session_sources table, and only after the reply has
 * parsed, because the key is the id the sidecar assigned. Each step hands its error back as a
 * value, and the first one ends the open.
 */
#include "app/document_open/open_editor_session.hpp"

#include <chrono>
#include <variant>

#include "app/app_errors.hpp"
#include "app/application.hpp"
#include "app/document_open/open_session_errors.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "base/utf8.hpp"
#include "editor/router/record_reply.hpp"
#include "editor/router/route_sidecar_request.hpp"
#include "editor/router/session_route_path.hpp"

namespace wendle::app {
namespace {

using namespace std::chrono_literals;
using editor::router::SidecarRouteRequest;

// Asking for a known session is quick; opening reads and parses the whole file.
constexpr auto kReopenDeadline = 15s;
constexpr auto kOpenDeadline = 120s;

base::Result<types::EditorSession> session_from_answer(editor::router::RouteAnswer answer) {
  return editor::router::record_reply(std::move(answer), &types::parse_editor_session,
                                      kEditorSessionResponseInvalid);
}

base::Result<types::EditorSession> reopen_session(Application& app, std::string_view session_id) {
  // The id came from the sidecar; it still goes into a path only once it is known to be one id.
  auto path = editor::router::session_route_path(session_id, {});
  // An id that cannot form a path fails here, before a client is asked for.
  if (!path) return base::fail(std::move(path.error()));
  auto client = ensure_sidecar_client(app);
  if (!client) return base::fail(std::move(client.error()));
  return session_from_answer(editor::router::route_sidecar_request(SidecarRouteRequest{
      .client = *client, .method = "GET", .path = *path, .deadline = kReopenDeadline}));
}

base::Result<> record_session_source(Application& app, const std::string& session_id,
                                     const std::string& path) {
  auto [sources, poisoned] = app.states().editor_sidecar.session_sources.lock();
  // Tested before the write, so a poisoned table is left as it is. Otherwise the assignment below
  // replaces whatever path the id already had.
  if (poisoned) return base::fail(kEditorSourceStatePoisoned);
  (*sources)[session_id] = path;
  return {};
}

base::Result<types::EditorSession> open_new_session(Application& app,
                                                    const std::filesystem::path& path) {
  const std::string& path_text = path.native();
  // A native path may hold arbitrary bytes, but the JSON body can carry only UTF-8 text. Checking
  // first means that a path which cannot be sent never gets as far as asking for a client.
  if (!base::is_valid_utf8(path_text)) return base::fail(kOpenInvalidFile);
  auto client = ensure_sidecar_client(app);
  if (!client) return base::fail(std::move(client.error()));

  // The request takes this by pointer, so it has to outlive the call below.
  const base::JsonValue body{{"pdfPath", path_text}};
  auto session = session_from_answer(
      editor::router::route_sidecar_request(SidecarRouteRequest{.client = *client,
                                                                .method = "POST",
                                                                .path = "/v1/editor/sessions",
                                                                .body = &body,
                                                                .deadline = kOpenDeadline}));
  if (!session) return session;
  // A broken table drops the session just opened; the sidecar keeps it until it ends.
  if (auto recorded = record_session_source(app, session->session_id, path_text); !recorded) {
    return base::fail(std::move(recorded.error()));
  }
  return session;
}

}  // namespace

base::Result<types::EditorSession> open_editor_session(
    Application& app, const std::filesystem::path& path,
    const std::optional<std::string>& previous_session_id) {
  // With a previous id, `path` is not used at all: a reopen that fails is returned as a failure
  // and does not fall back to opening the file.
  if (previous_session_id) return reopen_session(app, *previous_session_id);
  return open_new_session(app, path);
}

}  // namespace wendle::app
