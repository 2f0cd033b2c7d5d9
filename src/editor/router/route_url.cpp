/*
 * Checks and cleans the request's path text, cuts it into path and query, and rebuilds the path
 * from its resolved segments; a second function then splits that path for matching.
 */
#include "editor/router/route_url.hpp"

#include <algorithm>

#include "base/url_path.hpp"
#include "base/utf8.hpp"
#include "editor/calls/call_errors.hpp"
#include "editor/router/router_errors.hpp"

namespace wendle::editor::router {
namespace {

// Whichever comes first ends the path. In "/a#b?c" that is "#", so the "?" belongs to the fragment
// and there is no query.
constexpr std::string_view kEndOfPath = "?#";

// The standard's clean-up of the URL text before parsing. The origin has no such bytes, so only
// the path is cleaned.
std::string cleaned_input(std::string_view path) {
  while (!path.empty() && static_cast<unsigned char>(path.back()) <= 0x20) path.remove_suffix(1);
  std::string text;
  text.reserve(path.size());
  for (const char c : path) {
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  }
  return text;
}

}  // namespace

base::Result<RouteUrl> parse_route_url(std::string_view path) {
  // Tested on the raw text, so a leading space is refused, not trimmed.
  if (!path.starts_with('/') || !base::is_valid_utf8(path))
    return base::fail(router::kSidecarRequestInvalid);
  const std::string text = cleaned_input(path);
  // find_first_of gives npos when neither mark occurs; min turns that into the text's end.
  const std::size_t path_end = std::min(text.find_first_of(kEndOfPath), text.size());
  RouteUrl url;
  for (const std::string& segment :
       base::url_path_segments(std::string_view{text}.substr(1, path_end - 1))) {
    url.path += '/';
    url.path += segment;
  }
  if (path_end < text.size() && text[path_end] == '?') {
    const std::size_t query_end = std::min(text.find('#', path_end), text.size());
    // For "/v1/x?a=1#b", path_end is 5 and query_end 9, so three characters from index 6 are
    // taken: "a=1". A bare "?" gives an empty query, not none.
    url.query = text.substr(path_end + 1, query_end - path_end - 1);
  }
  return url;
}

std::vector<std::string_view> split_path_segments(std::string_view url_path) {
  const std::size_t first = url_path.find_first_not_of('/');
  // An empty or all-slash path leaves npos, clamped here; the result is then one empty segment.
  url_path.remove_prefix(std::min(first, url_path.size()));
  std::vector<std::string_view> segments;
  for (;;) {
    const std::size_t slash = url_path.find('/');
    segments.push_back(url_path.substr(0, slash));
    if (slash == std::string_view::npos) return segments;
    url_path.remove_prefix(slash + 1);
  }
}

}  // namespace wendle::editor::router
