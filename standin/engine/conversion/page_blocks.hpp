// A page's words put together as a Word document holds text: words into lines (runs of one style
// each), lines into paragraphs where they flow (the same size, the same left edge, a steady line
// pitch, no list mark starting the next line), and the words inside a plain grid of rules into
// the cells of a table, and so do the words of lines set in aligned columns. The blocks keep the
// page's reading order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "standin/engine/conversion/page_layout.hpp"

namespace wendle::standin {

struct TextRun {
  std::string text;
  std::string family;
  double size = 0;
  bool bold = false;
  bool italic = false;
  std::uint32_t color = 0;
  // Set in a face whose letters all have one width (code, a terminal's text): the family is one
  // of that kind too, and its lines are its own.
  bool fixed_pitch = false;
};

struct TextLine {
  PageBox box;
  // In logical order (the order the line is read in), each of one style.
  std::vector<TextRun> runs;
  double size = 0;
  bool rotated = false;
  // Most of its letters run right to left (Hebrew, Arabic, ...).
  bool right_to_left = false;
  // Where most of its letters stand: the foot of its words' boxes, which lie on their baselines,
  // but not of a lowered letter or an index (TeX's "BibTeX"), which reaches below the others.
  double foot = 0;
};

struct TextBlock {
  PageBox box;
  std::vector<TextLine> lines;
  // The size most of its characters have.
  double size = 0;
  // The distance from one line's top to the next one's (the first line's height for one line).
  double pitch = 0;
  // An entry of a table of contents (re-flowing only): the page number it lists, whose leader
  // its lines, the entry's title, no longer hold.
  std::optional<TextRun> listed_page;
  // How far right of the table's first entries it starts (a section's under its chapter's).
  double listed_indent = 0;
};

struct PageTable {
  PageBox box;
  // The grid's edges, left to right and top to bottom.
  std::vector<double> columns;
  std::vector<double> rows;
  // cells[row][column]: the cell's lines.
  std::vector<std::vector<std::vector<TextLine>>> cells;
  // Drawn with rules, rather than set in aligned columns alone (whose table shows no borders).
  bool ruled = true;
};

struct PageImage {
  PageBox box;
  // The picture among the conversion's pictures; none for an image the engine cannot decode.
  std::optional<std::size_t> picture;
};

using PageBlock = std::variant<TextBlock, PageTable, PageImage>;

struct PageBlocks {
  double width = 0;
  double height = 0;
  // Text blocks and tables in reading order, each image before the first block below its top.
  std::vector<PageBlock> blocks;
};

// `pictures` gives each of the layout's images its picture (same order).
PageBlocks page_blocks(const PageLayout& layout,
                       const std::vector<std::optional<std::size_t>>& pictures);

// A line's text, its runs joined.
std::string line_text(const TextLine& line);

// Whether more of the lines read right to left than left to right.
bool reads_right_to_left(const std::vector<TextLine>& lines);

}  // namespace wendle::standin
