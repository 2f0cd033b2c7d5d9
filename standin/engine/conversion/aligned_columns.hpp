// Tables set without rules: text laid out in columns that several lines in a row share (a font
// manual's tables of glyphs, a report's figures), found from where the words stand alone.
#pragma once

#include <vector>

#include "standin/engine/conversion/page_blocks.hpp"
#include "standin/engine/conversion/page_layout.hpp"

namespace wendle::standin {

// The grids of the words' aligned columns, each with its edges and empty cells, top to bottom.
std::vector<PageTable> aligned_tables(const std::vector<const LayoutWord*>& words);

}  // namespace wendle::standin
