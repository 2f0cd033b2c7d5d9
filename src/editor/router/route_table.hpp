// Which handler serves a request: the top router's own rows, then the session paths and the
// module router that owns each. Methods and literal segments are compared exactly and
// case-sensitively; segments are compared as written in the URL (percent escapes not decoded).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace wendle::editor::router {

// Literal segments, and "{name}" segments that match any one segment. "" has no segment.
class RoutePattern {
 public:
  static constexpr std::size_t kMaxSegments = 6;

  consteval RoutePattern(const char* text) {  // NOLINT(google-explicit-constructor): table rows
    std::string_view rest{text};
    while (!rest.empty()) {
      const std::size_t slash = rest.find('/');
      if (count_ == kMaxSegments) throw "a route pattern has too many segments";
      segments_[count_++] = rest.substr(0, slash);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
  }

  static constexpr bool is_any_segment(std::string_view segment) {
    return segment.starts_with('{');
  }

  constexpr std::span<const std::string_view> segments() const {
    return {segments_.data(), count_};
  }

  // The same number of segments, each literal equal.
  constexpr bool matches(std::span<const std::string_view> path) const {
    if (path.size() != count_) return false;
    for (std::size_t i = 0; i < count_; ++i) {
      if (!is_any_segment(segments_[i]) && segments_[i] != path[i]) return false;
    }
    return true;
  }

 private:
  std::array<std::string_view, kMaxSegments> segments_{};
  std::size_t count_ = 0;
};

template <class Target>
struct RouteRow {
  std::string_view method;
  RoutePattern pattern;
  Target target;
};

// The requests the top router serves itself.
enum class TopRoute {
  shutdown,
  open_session,
  create_blank_session,
  health,
  fonts,
  system_fonts,
  icon_search,
  icon,
  font_bytes,
  image_bytes,
  image_info,
};

// The module routers of session paths.
enum class SessionModule {
  agent,
  watermark,
  watermark_ai,
  conversion,
  page,
  layer,
  editing,
  reading,
  resource,
  annotation,
};

// The first top row that matches the whole path, in table order (so "icons/search" is the search
// and never the icon named search).
[[nodiscard]] std::optional<TopRoute> find_top_route(std::string_view method,
                                                     std::span<const std::string_view> segments);

// A session path: "v1", "editor", "sessions", the session id segment (any text, empty included),
// and the rest.
struct SessionPath {
  std::string_view session_segment;
  std::span<const std::string_view> rest;
};
[[nodiscard]] std::optional<SessionPath> find_session_path(
    std::span<const std::string_view> segments);

// The module router that owns the rest of a session path, by the first row that matches (GET
// pages/bookmarks is the page router's, ahead of the reading router's GET pages/{page}).
[[nodiscard]] std::optional<SessionModule> find_session_module(
    std::string_view method, std::span<const std::string_view> rest);

// The rows of the two tables, in the order they are tried.
[[nodiscard]] std::span<const RouteRow<TopRoute>> top_route_rows();
[[nodiscard]] std::span<const RouteRow<SessionModule>> session_route_rows();

}  // namespace wendle::editor::router
