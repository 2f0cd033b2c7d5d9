// The check of every id that goes into a route path, a folder path or a file name (session,
// preview, output, extract, source and revision ids): only a safe alphabet passes, so that no id
// can climb out of its segment ("..", "/"), end a query or reach the system in another form.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace wendle::base {

inline constexpr std::size_t kPathSafeIdMaxBytes = 128;

constexpr bool is_path_safe_id_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// 1 to 128 bytes, each an ASCII letter, digit, "-" or "_".
constexpr bool is_path_safe_id(std::string_view id) {
  return !id.empty() && id.size() <= kPathSafeIdMaxBytes &&
         std::ranges::all_of(id, is_path_safe_id_char);
}

}  // namespace wendle::base
