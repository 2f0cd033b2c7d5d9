/*
 * Answers the icon picker with one GET to the sidecar. The path is either the icons route with a
 * checked icon name appended, or its search with four encoded query members, so neither kind of
 * input can change the shape of the path.
 */
#include "commands/editor/icon_commands.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "editor/router/form_urlencoded.hpp"

namespace wendle::commands {
namespace {

constexpr std::string_view kIconsPath = "/v1/editor/icons/";

// The name enters the path unencoded, so "/", "?", "%" and "." must stay out: "mdi:home" passes,
// "a/b" is refused.
bool is_icon_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == ':';
}

void append_query_member(std::string& path, std::string_view name, std::string_view value) {
  path += name;
  path += '=';
  editor::router::append_form_encoded(path, value);
}

// All four members are sent even when the request leaves them out: an empty request gives
// "search?query=&prefix=&style=all&offset=0".
std::string icon_search_path(const types::IconifyRequest& request) {
  std::string path{kIconsPath};
  path += "search?";
  append_query_member(path, "query", request.query.value_or(""));
  path += '&';
  append_query_member(path, "prefix", request.prefix.value_or(""));
  path += '&';
  append_query_member(path, "style", request.style.value_or("all"));
  path += '&';
  append_query_member(path, "offset", std::to_string(request.offset.value_or(0)));
  return path;
}

}  // namespace

JsonResult editor_icons(Application& app, EditorSidecarState& state,
                        types::IconifyRequest request) {
  std::string path;
  if (request.name) {
    if (!std::ranges::all_of(*request.name, is_icon_name_char)) {
      return base::fail(kIconNameInvalid);
    }
    path = std::string(kIconsPath) + *request.name;
  } else {
    path = icon_search_path(request);
  }
  return json_reply(
      route_to_sidecar(borrow_sidecar(app, state),
                       RouteCall{.method = "GET", .path = path, .deadline = kGetDeadline}),
      kIconsResponseInvalid);
}

}  // namespace wendle::commands
