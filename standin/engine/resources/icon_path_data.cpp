/*
 * Reads SVG path text in one pass: each command letter fixes how many numbers must follow, and
 * each number is divided by the box as it is read. One index moves through the text and skips
 * separators before every number and after every command, so the loop resumes on a command letter
 * or at the end.
 */
#include "standin/engine/resources/icon_path_data.hpp"

#include <charconv>
#include <cstddef>

namespace wendle::standin {
namespace {

bool is_separator(char c) { return c == ' ' || c == ',' || c == '\n' || c == '\t'; }

std::size_t skip_separators(std::string_view text, std::size_t at) {
  while (at < text.size() && is_separator(text[at])) ++at;
  return at;
}

// The coordinates a command takes: one point for a move or line, three for a cubic curve.
int coordinate_count(char command) {
  switch (command) {
    case 'M':
    case 'L':
      return 2;
    case 'C':
      return 6;
    case 'Z':
      return 0;
    default:
      return -1;
  }
}

}  // namespace

bool append_path_segments(std::string_view path_data, double box,
                          kelvor::sidecar::v2::DtoIconifyComponentSegmentsList& segments) {
  std::size_t at = skip_separators(path_data, 0);
  while (at < path_data.size()) {
    const char command = path_data[at];
    const int count = coordinate_count(command);
    // A number where a letter is due also ends here: "M1 2 3 4" fails at the 3. Segments appended
    // before a failure stay in the list.
    if (count < 0) return false;
    auto& segment = *segments.add_items();
    segment.set_item_1(std::string(1, command));
    auto& coordinates = *segment.mutable_item_2();
    ++at;
    for (int i = 0; i < count; ++i) {
      at = skip_separators(path_data, at);
      double value = 0;
      const auto read =
          std::from_chars(path_data.data() + at, path_data.data() + path_data.size(), value);
      if (read.ec != std::errc{}) return false;
      at = static_cast<std::size_t>(read.ptr - path_data.data());
      // With a box of 24, "M12 6" becomes "M" with 0.5 and 0.25.
      coordinates.add_items(value / box);
    }
    at = skip_separators(path_data, at);
  }
  return true;
}

}  // namespace wendle::standin
