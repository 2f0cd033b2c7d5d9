/*
 * Splits a URL path into segments in one pass. Each segment is collected in a buffer, already
 * percent-encoded, and at a separator or the end of the text it is either stored or applied as a
 * dot segment.
 */
#include "base/url_path.hpp"

#include <algorithm>
#include <array>

#include "base/ascii_case.hpp"
#include "base/percent_encoding.hpp"

namespace wendle::base {
namespace {

bool in_path_percent_encode_set(unsigned char byte) {
  static constexpr std::string_view kPathSetPunctuation = "\"#<>?^`{}";
  return byte <= 0x20 || byte > 0x7e ||
         kPathSetPunctuation.find(static_cast<char>(byte)) != std::string_view::npos;
}

bool is_single_dot(std::string_view segment) {
  return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot(std::string_view segment) {
  static constexpr std::array<std::string_view, 4> kForms = {"..", ".%2e", "%2e.", "%2e%2e"};
  return std::ranges::any_of(
      kForms, [&](std::string_view form) { return equals_ignoring_ascii_case(segment, form); });
}

}  // namespace

// "a/./b/../c" gives "a", "c"; "a/.." gives one empty segment, and so does empty text.
std::vector<std::string> url_path_segments(std::string_view text) {
  std::vector<std::string> segments;
  std::string buffer;
  // Runs one step past the last character, so that the final segment is closed by the same code as
  // the others.
  for (std::size_t at = 0;; ++at) {
    const bool at_end = at == text.size();
    if (at_end || text[at] == '/' || text[at] == '\\') {
      if (is_double_dot(buffer)) {
        // With nothing left to drop, a ".." has no effect, so the path cannot rise above its root.
        if (!segments.empty()) segments.pop_back();
        if (at_end) segments.emplace_back();
      } else if (is_single_dot(buffer)) {
        if (at_end) segments.emplace_back();
      } else {
        segments.push_back(std::move(buffer));
      }
      // A moved-from string has an unspecified value; clearing makes it a sure empty start.
      buffer.clear();
      if (at_end) return segments;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (in_path_percent_encode_set(byte)) {
      append_percent_escape(buffer, byte);
    } else {
      buffer += text[at];
    }
  }
}

}  // namespace wendle::base
