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

// Whether `next` goes on the table `last` is in: the line right below it, its pieces starting
// where the last line's do.
bool aligned_with(const Row& last, const Row& next) {
  if (!tabular(next) || next.segments.size() != last.segments.size()) return false;
  const double size = std::max(last.size, next.size);
  if (next.box.y0 <= last.box.y0 || next.box.y0 - last.box.y1 > 2 * size) return false;
  for (std::size_t i = 0; i < next.segments.size(); ++i)
    if (std::abs(next.segments[i].box.x0 - last.segments[i].box.x0) > kStartSlack * size)
      return false;
  return true;
}

// The grid of the rows `from` to `to` (exclusive), if its columns stand apart on every line
// and its cells are short.
std::optional<PageTable> grid_of(const std::vector<Row>& rows, std::size_t from, std::size_t to) {
  const std::size_t width = rows[from].segments.size();
  std::vector<double> starts(width, 1e18);
  std::vector<double> ends(width, -1e18);
  std::size_t words = 0;
  for (std::size_t r = from; r < to; ++r) {
    for (std::size_t c = 0; c < width; ++c) {
      starts[c] = std::min(starts[c], rows[r].segments[c].box.x0);
      ends[c] = std::max(ends[c], rows[r].segments[c].box.x1);
      words += rows[r].segments[c].words;
    }
  }
  for (std::size_t c = 0; c + 1 < width; ++c)
    if (ends[c] >= starts[c + 1]) return std::nullopt;
  if (static_cast<double>(words) > kMostWordsPerCell * static_cast<double>(width * (to - from)))
    return std::nullopt;
  PageTable table;
  table.ruled = false;
  table.columns = starts;
  table.columns.push_back(ends.back() + 1);
  table.rows.push_back(rows[from].box.y0);
  for (std::size_t r = from + 1; r < to; ++r) {
    const PageBox& above = rows[r - 1].box;
    const PageBox& below = rows[r].box;
    // Between the lines, and in any case between their middles, so each word falls in its own.
    const double edge = std::clamp(middle(above.y1, below.y0), middle(above.y0, above.y1) + 0.01,
                                   middle(below.y0, below.y1));
    table.rows.push_back(edge);
  }
  table.rows.push_back(rows[to - 1].box.y1 + 1);
  table.box = {table.columns.front(), table.rows.front(), table.columns.back(), table.rows.back()};
  table.cells.assign(to - from, std::vector<std::vector<TextLine>>(width));
  return table;
}

}  // namespace

std::vector<PageTable> aligned_tables(const std::vector<const LayoutWord*>& words) {
  const std::vector<Row> rows = rows_of(words);
  std::vector<PageTable> tables;
  std::size_t from = 0;
  while (from < rows.size()) {
    if (!tabular(rows[from])) {
      ++from;
      continue;
    }
    std::size_t to = from + 1;
    while (to < rows.size() && aligned_with(rows[to - 1], rows[to])) ++to;
    if (to - from >= kFewestRows) {
      if (auto table = grid_of(rows, from, to)) tables.push_back(std::move(*table));
    }
    from = to;
  }
  return tables;
}

}  // namespace wendle::standin
