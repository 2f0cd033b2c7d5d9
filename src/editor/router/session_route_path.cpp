/*
 * Refuses, rather than escapes, a session id or path segment that the URL parser could alter, and
 * escapes only the query's names and values.
 */
#include "editor/router/session_route_path.hpp"

#include <algorithm>

#include "base/path_safe_id.hpp"
#include "editor/calls/call_errors.hpp"
#include "editor/router/form_urlencoded.hpp"
#include "editor/router/router_errors.hpp"

namespace wendle::editor::router {
namespace {

bool passes_unchanged(char c) {
  static constexpr std::string_view kChangedOrDelimiting = "\"#%/<>?\\^`{}";
  return c >= '!' && c <= '~' && kChangedOrDelimiting.find(c) == std::string_view::npos;
}

// Splitting characters such as "/" fail the byte test, so "a/b" is refused as one segment; an
// empty segment passes, because all_of holds for no bytes.
bool is_literal_segment(std::string_view segment) {
  return segment != "." && segment != ".." && std::ranges::all_of(segment, passes_unchanged);
}

}  // namespace

base::Result<std::string> session_route_path(std::string_view session_id,
                                             std::span<const std::string_view> rest,
                                             std::initializer_list<QueryParam> query) {
  if (!base::is_path_safe_id(session_id) || !std::ranges::all_of(rest, is_literal_segment))
    return base::fail(router::kSidecarRequestInvalid);
  std::string path{"/v1/editor/sessions/"};
  path += session_id;
  for (const std::string_view segment : rest) {
    path += '/';
    path += segment;
  }
  // Becomes "&" after the first member written, not the first listed, so with a = none and b = "1"
  // the path ends in "?b=1".
  char separator = '?';
  for (const QueryParam& member : query) {
    if (!member.value) continue;
    path += separator;
    append_form_encoded(path, member.name);
    path += '=';
    append_form_encoded(path, *member.value);
    separator = '&';
  }
  return path;
}

}  // namespace wendle::editor::router
