#include "standin/engine/conversion/aligned_columns.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace wendle::standin {
namespace {

// A gap this many ems wide parts columns; the widest gaps between words of justified prose stay
// well below it.
constexpr double kColumnGap = 1.0;
// Columns start within this many ems of one another on every line.
constexpr double kStartSlack = 0.5;
constexpr std::size_t kFewestColumns = 3;
constexpr std::size_t kFewestRows = 3;
// Cells hold a few words; lines of prose set in columns side by side hold many more.
constexpr double kMostWordsPerCell = 4.0;

struct Segment {
  PageBox box;
  std::size_t words = 0;
};

// The words on one line of the page, in pieces parted by gaps as wide as columns'.
struct Row {
  PageBox box;
  double size = 0;
  std::vector<Segment> segments;
};

double middle(double low, double high) { return (low + high) / 2; }

// Whether `word` stands on the line of `row`: across most of the shorter one's height.
bool on_row(const Row& row, const LayoutWord& word) {
  const double overlap = std::min(row.box.y1, word.box.y1) - std::max(row.box.y0, word.box.y0);
  const double shorter = std::min(row.box.y1 - row.box.y0, word.box.y1 - word.box.y0);
  return shorter > 0 && overlap >= 0.5 * shorter;
}

// The page's lines from top to bottom, found from where the words stand rather than from the
// reading order, which takes a table's columns one after another.
std::vector<Row> rows_of(std::vector<const LayoutWord*> words) {
  std::erase_if(words, [](const LayoutWord* word) { return word->rotated; });
  std::sort(words.begin(), words.end(), [](const LayoutWord* a, const LayoutWord* b) {
    return middle(a->box.y0, a->box.y1) < middle(b->box.y0, b->box.y1);
  });
  std::vector<std::vector<const LayoutWord*>> lines;
  std::vector<Row> rows;
  for (const LayoutWord* word : words) {
    if (rows.empty() || !on_row(rows.back(), *word)) {
      rows.push_back({word->box, std::max(word->size, 1.0), {}});
      lines.emplace_back();
    }
    rows.back().box = rows.back().box.united(word->box);
    rows.back().size = std::max(rows.back().size, std::max(word->size, 1.0));
    lines.back().push_back(word);
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::sort(lines[r].begin(), lines[r].end(),
              [](const LayoutWord* a, const LayoutWord* b) { return a->box.x0 < b->box.x0; });
    std::vector<Segment>& segments = rows[r].segments;
    const LayoutWord* previous = nullptr;
    for (const LayoutWord* word : lines[r]) {
      const double size = std::max(word->size, previous ? previous->size : 1.0);
      if (!previous || word->box.x0 - segments.back().box.x1 > kColumnGap * std::max(size, 1.0)) {
        segments.push_back({word->box, 1});
      } else {
        segments.back().box = segments.back().box.united(word->box);
        ++segments.back().words;
      }
      previous = word;
    }
  }
  return rows;
}

bool tabular(const Row& row) { return row.segments.size() >= kFewestColumns; }

// A line of a table: its row and the column each of its pieces stands in. A cell left empty has
// no piece, so a line may have fewer pieces than the table has columns.
struct TableLine {
  std::size_t row = 0;
  std::vector<std::size_t> columns;
};

// Where the pieces of a column line up: the left and right edges of the first piece it was found
// by. Words in a column share their left edge; figures (a report's numbers) share their right.
struct Column {
  double left = 0;
  double right = 0;
};

std::vector<Column> columns_of_pieces(const Row& row) {
  std::vector<Column> columns;
  for (const Segment& segment : row.segments) columns.push_back({segment.box.x0, segment.box.x1});
  return columns;
}

// The columns of `row`'s pieces among the table's columns, each piece starting or ending where a
// column does (within the slack) and ending before the next one starts, the columns in order;
// none when a piece stands elsewhere, runs into the next column or shares a column.
std::optional<std::vector<std::size_t>> columns_of(const Row& row,
                                                   const std::vector<Column>& table) {
  const double slack = kStartSlack * row.size;
  const auto lines_up = [&](const Segment& segment, const Column& column) {
    return std::abs(segment.box.x0 - column.left) <= slack ||
           std::abs(segment.box.x1 - column.right) <= slack;
  };
  std::vector<std::size_t> columns;
  for (const Segment& segment : row.segments) {
    std::size_t c = columns.empty() ? 0 : columns.back() + 1;
    while (c < table.size() && !lines_up(segment, table[c])) ++c;
    if (c == table.size()) return std::nullopt;
    if (c + 1 < table.size() && segment.box.x1 >= table[c + 1].left) return std::nullopt;
    columns.push_back(c);
  }
  return columns;
}

// Whether `row` is a line of the table of `columns`. A line of three pieces or more may hold one
// column more than the lines so far, in a cell they all left empty, which `columns` then holds.
bool joins_columns(const Row& row, std::vector<Column>& columns) {
  if (columns_of(row, columns)) return true;
  if (row.segments.size() < kFewestColumns) return false;
  for (const Segment& segment : row.segments) {
    std::vector<Column> widened = columns;
    const auto after = std::find_if(widened.begin(), widened.end(), [&](const Column& column) {
      return column.left > segment.box.x0;
    });
    widened.insert(after, {segment.box.x0, segment.box.x1});
    if (columns_of(row, widened)) {
      columns = std::move(widened);
      return true;
    }
  }
  return false;
}

// Whether `next` stands right below `last`, close enough to be the table's next line.
bool follows(const Row& last, const Row& next) {
  const double size = std::max(last.size, next.size);
  return next.box.y0 > last.box.y0 && next.box.y0 - last.box.y1 <= 2 * size;
}

// The grid of `lines` over `columns`, if its columns stand apart on every line and its cells are
// short.
std::optional<PageTable> grid_of(const std::vector<Row>& rows, std::vector<TableLine> lines,
                                 const std::vector<Column>& columns) {
  const std::size_t width = columns.size();
  std::vector<double> lefts(width, 1e18);
  std::vector<double> ends(width, -1e18);
  std::size_t words = 0;
  std::size_t cells = 0;
  for (const TableLine& line : lines) {
    const Row& row = rows[line.row];
    for (std::size_t i = 0; i < line.columns.size(); ++i) {
      const std::size_t c = line.columns[i];
      lefts[c] = std::min(lefts[c], row.segments[i].box.x0);
      ends[c] = std::max(ends[c], row.segments[i].box.x1);
      words += row.segments[i].words;
      ++cells;
    }
  }
  for (std::size_t c = 0; c + 1 < width; ++c)
    if (ends[c] >= lefts[c + 1]) return std::nullopt;
  if (static_cast<double>(words) > kMostWordsPerCell * static_cast<double>(cells))
    return std::nullopt;
  PageTable table;
  table.ruled = false;
  table.columns = lefts;
  table.columns.push_back(ends.back() + 1);
  table.rows.push_back(rows[lines.front().row].box.y0);
  for (std::size_t r = 1; r < lines.size(); ++r) {
    const PageBox& above = rows[lines[r - 1].row].box;
    const PageBox& below = rows[lines[r].row].box;
    // Between the lines, and in any case between their middles, so each word falls in its own.
    const double edge = std::clamp(middle(above.y1, below.y0), middle(above.y0, above.y1) + 0.01,
                                   middle(below.y0, below.y1));
    table.rows.push_back(edge);
  }
  table.rows.push_back(rows[lines.back().row].box.y1 + 1);
  table.box = {table.columns.front(), table.rows.front(), table.columns.back(), table.rows.back()};
  table.cells.assign(lines.size(), std::vector<std::vector<TextLine>>(width));
  return table;
}

}  // namespace

std::vector<PageTable> aligned_tables(const std::vector<const LayoutWord*>& words) {
  const std::vector<Row> rows = rows_of(words);
  std::vector<PageTable> tables;
  // The first line no table has taken yet.
  std::size_t free = 0;
  std::size_t from = 0;
  while (from < rows.size()) {
    if (!tabular(rows[from])) {
      ++from;
      continue;
    }
    // A table starts at a line of three pieces or more, which gives its columns; the lines
    // below it and above it (a heading row whose first cell is empty) join while their pieces
    // stand where its columns do.
    std::vector<Column> columns = columns_of_pieces(rows[from]);
    std::size_t to = from + 1;
    while (to < rows.size() && rows[to].segments.size() >= 2 && follows(rows[to - 1], rows[to]) &&
           joins_columns(rows[to], columns))
      ++to;
    std::size_t top = from;
    while (top > free && rows[top - 1].segments.size() >= 2 && follows(rows[top - 1], rows[top]) &&
           columns_of(rows[top - 1], columns))
      --top;
    std::vector<TableLine> lines;
    for (std::size_t r = top; r < to; ++r) {
      auto line_columns = columns_of(rows[r], columns);
      if (!line_columns) break;
      lines.push_back({r, std::move(*line_columns)});
    }
    if (lines.size() == to - top && lines.size() >= kFewestRows) {
      if (auto table = grid_of(rows, lines, columns)) {
        tables.push_back(std::move(*table));
        free = to;
      }
    }
    from = to;
  }
  return tables;
}

}  // namespace wendle::standin
