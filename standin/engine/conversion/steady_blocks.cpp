#include "standin/engine/conversion/steady_blocks.hpp"

#include <cmath>

namespace wendle::standin {
namespace {

// How far (in points) a line's foot may stand from where the piece's pitch puts it. Lines are
// measured at their feet, which lie on their baselines whatever their faces' heights.
constexpr double kDrift = 1.0;

// The side the lines start at: the right one for text read right to left.
double start_of(const TextLine& line, bool right_to_left) {
  return right_to_left ? line.box.x1 : line.box.x0;
}

TextBlock piece_of(const TextBlock& block, std::size_t from, std::size_t to) {
  TextBlock piece;
  piece.size = block.size;
  piece.lines.assign(block.lines.begin() + static_cast<std::ptrdiff_t>(from),
                     block.lines.begin() + static_cast<std::ptrdiff_t>(to));
  piece.box = piece.lines.front().box;
  for (const TextLine& line : piece.lines) piece.box = piece.box.united(line.box);
  piece.pitch = piece.lines.size() > 1 ? (piece.lines.back().foot - piece.lines.front().foot) /
                                             static_cast<double>(piece.lines.size() - 1)
                                       : block.pitch;
  return piece;
}

}  // namespace

std::vector<TextBlock> steady_blocks(const TextBlock& block) {
  std::vector<TextBlock> out;
  if (block.lines.empty()) return out;
  const bool right_to_left = reads_right_to_left(block.lines);
  std::size_t first = 0;
  // The second line of a piece sets its pitch and the edge its lines start at; its first line
  // may start elsewhere (the paragraph's first-line indent).
  for (std::size_t i = 1; i <= block.lines.size(); ++i) {
    bool fits = i < block.lines.size();
    if (fits && i - first >= 2) {
      const TextLine& top = block.lines[first];
      const double pitch = block.lines[first + 1].foot - top.foot;
      const double expected = top.foot + pitch * static_cast<double>(i - first);
      fits = std::abs(block.lines[i].foot - expected) <= kDrift &&
             std::abs(start_of(block.lines[i], right_to_left) -
                      start_of(block.lines[first + 1], right_to_left)) <= kDrift;
    }
    if (!fits) {
      out.push_back(piece_of(block, first, i));
      first = i;
    }
  }
  return out;
}

}  // namespace wendle::standin
