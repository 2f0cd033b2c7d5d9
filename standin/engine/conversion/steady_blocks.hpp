// A text block kept in place is written as frames, each at its place on the page, whose lines are
// set at one exact pitch from one edge: the block is cut where a line stands off that pitch (a
// heading's wider gap before its text, a paragraph's gap) or off that edge (an indented first
// line starts a piece of its own, unless it is the piece's first), so that no line drifts from
// where the PDF has it.
#pragma once

#include <vector>

#include "standin/engine/conversion/page_blocks.hpp"

namespace wendle::standin {

std::vector<TextBlock> steady_blocks(const TextBlock& block);

}  // namespace wendle::standin
