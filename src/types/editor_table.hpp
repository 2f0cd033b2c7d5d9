// A table that an edit operation inserts into a page, and the recognition that maps the parts of
// a drawn table onto it. Nothing here checks the grid: cells outside it, overlapping cells and
// zero spans are passed on for the sidecar to judge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_record.hpp"
#include "types/colors.hpp"

namespace wendle::types {

// The table's border style and the grid lines it applies to.
struct EditorTableBorder {
  std::optional<Rgba> color;  // none: no line
  double width = 0;
  std::string line_style;  // "solid", "dashed", "dotted"
  std::string scope;       // "all", "none", "outer", "inner", "top", "bottom", "left", "right"

  friend bool operator==(const EditorTableBorder&, const EditorTableBorder&) = default;
};

// A segment of one grid line whose style differs from the table's border.
struct EditorTableSourceBorder {
  std::string axis;            // "h" or "v"
  std::uint64_t boundary = 0;  // the grid line: 0 is the top (left) edge
  std::uint64_t start = 0;     // first cell position covered along the line
  std::uint64_t end = 0;       // one past the last position covered
  std::optional<Rgba> color;   // none: no line on the segment
  double width = 0;
  std::string line_style;

  friend bool operator==(const EditorTableSourceBorder&, const EditorTableSourceBorder&) = default;
};

struct EditorTableCell {
  std::uint64_t row = 0;  // first row, from 0
  std::uint64_t column = 0;
  std::uint64_t row_span = 0;  // rows covered (a count)
  std::uint64_t column_span = 0;
  std::string text;                          // lines separated by a line feed
  std::optional<Rgba> fill;                  // none: the table's pattern decides
  Rgba color{};                              // text colour
  std::optional<std::string> font_asset_id;  // none: the table's
  std::optional<double> font_size;
  std::optional<double> padding;
  std::string alignment;           // "left", "center", "right"
  std::string vertical_alignment;  // "top", "bottom", "middle"

  friend bool operator==(const EditorTableCell&, const EditorTableCell&) = default;
};

struct EditorTable {
  std::optional<std::vector<EditorTableSourceBorder>> source_border_styles;
  std::vector<double> rows;     // the box is shared among the rows in these proportions
  std::vector<double> columns;  // likewise for the columns
  std::vector<EditorTableCell> cells;
  std::string font_asset_id;
  double font_size = 0;
  double padding = 0;   // the same on all four sides
  std::string pattern;  // "grid", "header", "striped"
  EditorTableBorder border;

  friend bool operator==(const EditorTable&, const EditorTable&) = default;
};

// A text element of a converted drawing and the cell that receives its text.
struct EditorTableAssignment {
  std::string target_id;
  std::optional<std::uint64_t> row;  // row and column none: the element stays on the page
  std::optional<std::uint64_t> column;

  friend bool operator==(const EditorTableAssignment&, const EditorTableAssignment&) = default;
};

struct EditorTableRecognition {
  std::vector<EditorTableAssignment> assignments;
  std::vector<std::string> excluded_paths;  // path elements that stay on the page as they are

  friend bool operator==(const EditorTableRecognition&, const EditorTableRecognition&) = default;
};

}  // namespace wendle::types

// The protocol requires every key but sourceBorderStyles, so the other absent values are written
// as null.
template <>
struct wendle::base::JsonRecord<wendle::types::EditorTableBorder> {
  using R = wendle::types::EditorTableBorder;
  // clang-format off
  static constexpr auto spec = record<R>("EditorTableBorder", UnknownKeys::reject,
                                         optional("color", &R::color),
                                         required("width", &R::width),
                                         required("lineStyle", &R::line_style),
                                         required("scope", &R::scope));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::EditorTableSourceBorder> {
  using R = wendle::types::EditorTableSourceBorder;
  // clang-format off
  static constexpr auto spec = record<R>("EditorTableSourceBorder", UnknownKeys::reject,
                                         required("axis", &R::axis),
                                         required<SizeCodec>("boundary", &R::boundary),
                                         required<SizeCodec>("start", &R::start),
                                         required<SizeCodec>("end", &R::end),
                                         optional("color", &R::color),
                                         required("width", &R::width),
                                         required("lineStyle", &R::line_style));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::EditorTableCell> {
  using R = wendle::types::EditorTableCell;
  // clang-format off
  static constexpr auto spec = record<R>("EditorTableCell", UnknownKeys::reject,
                                         required<SizeCodec>("row", &R::row),
                                         required<SizeCodec>("column", &R::column),
                                         required<SizeCodec>("rowSpan", &R::row_span),
                                         required<SizeCodec>("columnSpan", &R::column_span),
                                         required("text", &R::text),
                                         optional("fill", &R::fill),
                                         required("color", &R::color),
                                         optional("fontAssetId", &R::font_asset_id),
                                         optional("fontSize", &R::font_size),
                                         optional("padding", &R::padding),
                                         required("alignment", &R::alignment),
                                         required("verticalAlignment", &R::vertical_alignment));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::EditorTable> {
  using R = wendle::types::EditorTable;
  // clang-format off
  static constexpr auto spec = record<R>("EditorTable", UnknownKeys::reject,
                                         optional("sourceBorderStyles", &R::source_border_styles,
                                                  WhenAbsent::omit),
                                         required("rows", &R::rows),
                                         required("columns", &R::columns),
                                         required("cells", &R::cells),
                                         required("fontAssetId", &R::font_asset_id),
                                         required("fontSize", &R::font_size),
                                         required("padding", &R::padding),
                                         required("pattern", &R::pattern),
                                         required("border", &R::border));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::EditorTableAssignment> {
  using R = wendle::types::EditorTableAssignment;
  // clang-format off
  static constexpr auto spec = record<R>("EditorTableAssignment", UnknownKeys::reject,
                                         required("targetId", &R::target_id),
                                         optional<SizeCodec>("row", &R::row),
                                         optional<SizeCodec>("column", &R::column));
  // clang-format on
};

template <>
struct wendle::base::JsonRecord<wendle::types::EditorTableRecognition> {
  using R = wendle::types::EditorTableRecognition;
  // clang-format off
  static constexpr auto spec = record<R>("EditorTableRecognition", UnknownKeys::reject,
                                         required("assignments", &R::assignments),
                                         required("excludedPaths", &R::excluded_paths));
  // clang-format on
};
