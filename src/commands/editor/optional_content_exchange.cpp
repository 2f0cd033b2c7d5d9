#include "commands/editor/optional_content_exchange.hpp"

#include <string>
#include <utility>
#include <variant>

#include "base/json_text_reader.hpp"
#include "editor/router/session_route_path.hpp"
#include "types/optional_content_request.hpp"

namespace wendle::commands {
namespace {

// The layer route of `action`: the page's state for "list", the POST route of "view" and
// "preview"; "optional_content_request_invalid" for any other action.
base::Result<std::string> optional_content_path(std::string_view session_id,
                                                std::string_view action, std::uint64_t page) {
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
  std::string body_text;
  std::optional<std::string_view> body;
  if (request) {
    body_text = types::RecordIo<types::OptionalContentRequest>::to_text(*request);
    body = body_text;
  }
  auto path = optional_content_path(session_id, action, page);
  if (!path) return base::fail(std::move(path.error()));

  const std::string_view method = action == "list" ? "GET" : "POST";
  auto answer = send_route(
      *client,
      {.method = method, .path = *path, .body = body, .deadline = kOptionalContentDeadline});
  if (!answer) return base::fail(std::move(answer.error()));
  auto value = base::parse_json_value(reply_text(std::move(*answer)));
  if (!value) return base::fail(kOptionalContentResponseInvalid, value.error().message);
  return std::move(*value);
}

}  // namespace wendle::commands
