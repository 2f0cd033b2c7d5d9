/*
 * Carries the layer panel's three actions over one shared path, where the action's name picks both
 * the route and the HTTP method. The session id is checked first, then the client is obtained, the
 * body and the route are built, and the answer is returned as a plain JSON value.
 */
#include "commands/editor/optional_content_exchange.hpp"

#include <string>
#include <utility>
#include <variant>

#include "editor/router/session_route_path.hpp"
#include "types/optional_content_request.hpp"

namespace wendle::commands {
namespace {

// The layer route of `action`: the page's state for "list", the POST route of "view" and
// "preview"; "optional_content_request_invalid" for any other action.
base::Result<std::string> optional_content_path(std::string_view session_id,
                                                std::string_view action, std::uint64_t page) {
  // Starts out as a failure, so an action that matches no branch falls through to the error below.
  // For "list" and page 0 the route is optional-content with page "0" as its query; for "preview"
  // it is optional-content/preview and the page is ignored.
  base::Result<std::string> path = base::fail(kOptionalContentRequestInvalid);
  if (action == "list") {
    const std::string page_text = std::to_string(page);
    path =
        editor::router::session_route_path(session_id, {"optional-content"}, {{"page", page_text}});
  } else if (action == "view" || action == "preview") {
    path = editor::router::session_route_path(session_id, {"optional-content", action});
  }
  if (!path) return base::fail(kOptionalContentRequestInvalid);
  return path;
}

}  // namespace

base::Result<base::JsonValue> optional_content_request(
    const SidecarAccess& sidecar, std::string_view session_id, std::string_view action,
    std::uint64_t page, const std::optional<types::OptionalContentRequest>& request) {
  if (auto checked = check_route_id(session_id, kOptionalContentRequestInvalid); !checked)
    return base::fail(std::move(checked.error()));
  auto client = sidecar_client(sidecar);
  if (!client) return base::fail(std::move(client.error()));
  std::optional<base::JsonValue> body;
  // Depends on whether a request was given, not on the action. The value stays in this local
  // because the exchange receives a pointer to it, or null when there is no request.
  if (request) body = types::RecordIo<types::OptionalContentRequest>::to_value(*request);
  auto path = optional_content_path(session_id, action, page);
  if (!path) return base::fail(std::move(path.error()));

  // Unknown actions have already failed at the route, so anything but "list" is "view" or
  // "preview" here.
  const std::string_view method = action == "list" ? "GET" : "POST";
  return value_reply(send_route(*client, {.method = method,
                                          .path = *path,
                                          .body = body ? &*body : nullptr,
                                          .deadline = kOptionalContentDeadline}),
                     kOptionalContentResponseInvalid);
}

}  // namespace wendle::commands
