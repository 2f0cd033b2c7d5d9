#include "standin/engine/conversion/page_blocks.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

#include "base/utf8.hpp"
#include "standin/engine/conversion/aligned_columns.hpp"
#include "standin/engine/conversion/font_style.hpp"
#include "standin/engine/conversion/most_counted.hpp"
#include "standin/engine/reading/logical_order.hpp"

namespace wendle::standin {
namespace {

// Rules this close (in points) meet; edges this close are one.
constexpr double kRuleSlack = 2.0;
constexpr std::size_t kMostTableColumns = 63;

double height_of(const PageBox& box) { return box.y1 - box.y0; }

bool is_horizontal(const PageBox& rule) { return rule.x1 - rule.x0 > 5 && height_of(rule) <= 3.0; }
bool is_vertical(const PageBox& rule) { return height_of(rule) > 5 && rule.x1 - rule.x0 <= 3.0; }

bool touches(const PageBox& a, const PageBox& b) {
  return a.x0 <= b.x1 + kRuleSlack && b.x0 <= a.x1 + kRuleSlack && a.y0 <= b.y1 + kRuleSlack &&
         b.y0 <= a.y1 + kRuleSlack;
}

// Positions closer than kRuleSlack merged, each to the first of its group.
std::vector<double> merged_edges(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::vector<double> out;
  for (double value : values)
    if (out.empty() || value - out.back() > kRuleSlack) out.push_back(value);
  return out;
}

// Whether the segments [from, to] cover `low` to `high` with no gap wider than the slack.
bool covers(std::vector<std::pair<double, double>> spans, double low, double high) {
  std::sort(spans.begin(), spans.end());
  double reached = low;
  for (auto [from, to] : spans) {
    if (from > reached + kRuleSlack) return false;
    reached = std::max(reached, to);
  }
  return reached >= high - kRuleSlack;
}

// The stretch that every one of the lines at `edges` covers: from the last of their starts to the
// first of their ends, along x for lines across (`across`), along y for the others.
std::pair<double, double> common_reach(const std::vector<PageBox>& rules,
                                       const std::vector<double>& edges, bool across) {
  double low = -1e18;
  double high = 1e18;
  for (double edge : edges) {
    double from = 1e18;
    double to = -1e18;
    for (const PageBox& rule : rules) {
      if (across ? !is_horizontal(rule) : !is_vertical(rule)) continue;
      const double at = across ? (rule.y0 + rule.y1) / 2 : (rule.x0 + rule.x1) / 2;
      if (std::abs(at - edge) > kRuleSlack) continue;
      from = std::min(from, across ? rule.x0 : rule.y0);
      to = std::max(to, across ? rule.x1 : rule.y1);
    }
    low = std::max(low, from);
    high = std::min(high, to);
  }
  return {low, high};
}

// The edges of a grid drawn without its border (lines only between the cells): where every line
// across runs on past the outermost lines along, by at least half the narrowest band, the ends
// they all reach are edges too, so that the outer cells belong to the grid.
void add_open_ends(std::vector<double>& edges, std::pair<double, double> reach) {
  double narrowest = edges.back() - edges.front();
  for (std::size_t i = 0; i + 1 < edges.size(); ++i)
    narrowest = std::min(narrowest, edges[i + 1] - edges[i]);
  const double beyond = std::max(2 * kRuleSlack, narrowest / 2);
  if (edges.front() - reach.first >= beyond) edges.insert(edges.begin(), reach.first);
  if (reach.second - edges.back() >= beyond) edges.push_back(reach.second);
}

// Whether the lines at `edges` all run on past both `low` and `high` (the outermost lines across
// them) by more than the slack: along x for lines across (`across`), along y for the others.
bool overshoots(const std::vector<PageBox>& rules, const std::vector<double>& edges, bool across,
                double low, double high) {
  const auto [from, to] = common_reach(rules, edges, across);
  return from < low - kRuleSlack && to > high + kRuleSlack;
}

// A plain grid of rules: every row line runs across the whole grid and every column line down it.
// Lines that all cross one another and run on past every crossing, not far enough to bound cells
// beyond them, are no box: they mark out an area (a text area's bounds, crop marks), whose text
// is the page's own.
std::optional<PageTable> plain_grid(const std::vector<PageBox>& rules) {
  std::vector<double> ys;
  std::vector<double> xs;
  for (const PageBox& rule : rules) {
    if (is_horizontal(rule)) ys.push_back((rule.y0 + rule.y1) / 2);
    if (is_vertical(rule)) xs.push_back((rule.x0 + rule.x1) / 2);
  }
  const std::vector<double> drawn_rows = merged_edges(ys);
  const std::vector<double> drawn_columns = merged_edges(xs);
  if (drawn_rows.size() < 2 || drawn_columns.size() < 2) return std::nullopt;
  PageTable table;
  table.rows = drawn_rows;
  table.columns = drawn_columns;
  add_open_ends(table.columns, common_reach(rules, drawn_rows, true));
  add_open_ends(table.rows, common_reach(rules, drawn_columns, false));
  if (table.columns == drawn_columns && table.rows == drawn_rows &&
      overshoots(rules, drawn_rows, true, drawn_columns.front(), drawn_columns.back()) &&
      overshoots(rules, drawn_columns, false, drawn_rows.front(), drawn_rows.back()))
    return std::nullopt;
  if (table.columns.size() > kMostTableColumns + 1) return std::nullopt;
  const double left = table.columns.front();
  const double right = table.columns.back();
  const double top = table.rows.front();
  const double bottom = table.rows.back();
  for (double y : drawn_rows) {
    std::vector<std::pair<double, double>> spans;
    for (const PageBox& rule : rules)
      if (is_horizontal(rule) && std::abs((rule.y0 + rule.y1) / 2 - y) <= kRuleSlack)
        spans.emplace_back(rule.x0, rule.x1);
    if (!covers(spans, left, right)) return std::nullopt;
  }
  for (double x : drawn_columns) {
    std::vector<std::pair<double, double>> spans;
    for (const PageBox& rule : rules)
      if (is_vertical(rule) && std::abs((rule.x0 + rule.x1) / 2 - x) <= kRuleSlack)
        spans.emplace_back(rule.y0, rule.y1);
    if (!covers(spans, top, bottom)) return std::nullopt;
  }
  table.box = {left, top, right, bottom};
  table.cells.assign(table.rows.size() - 1,
                     std::vector<std::vector<TextLine>>(table.columns.size() - 1));
  return table;
}

// The page's rules in groups that touch one another, each a plain grid or nothing.
std::vector<PageTable> tables_of(const std::vector<PageBox>& rules) {
  std::vector<int> group(rules.size(), -1);
  int groups = 0;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (group[i] >= 0) continue;
    group[i] = groups;
    std::vector<std::size_t> open{i};
    while (!open.empty()) {
      const std::size_t at = open.back();
      open.pop_back();
      for (std::size_t j = 0; j < rules.size(); ++j) {
        if (group[j] < 0 && touches(rules[at], rules[j])) {
          group[j] = groups;
          open.push_back(j);
        }
      }
    }
    ++groups;
  }
  std::vector<PageTable> tables;
  for (int g = 0; g < groups; ++g) {
    std::vector<PageBox> members;
    for (std::size_t i = 0; i < rules.size(); ++i)
      if (group[i] == g) members.push_back(rules[i]);
    if (auto table = plain_grid(members)) tables.push_back(std::move(*table));
  }
  return tables;
}

// The index of the band of `edges` that holds `value`, if any.
std::optional<std::size_t> band_of(const std::vector<double>& edges, double value) {
  for (std::size_t i = 0; i + 1 < edges.size(); ++i)
    if (value >= edges[i] && value < edges[i + 1]) return i;
  return std::nullopt;
}

// The cell of `table` that holds a word: the one its middle lies in, unless the word stands out
// over a ruled grid's top or bottom edge by more than a quarter of its height. A label drawn across
// a box's rule (a tab over a frame's top) belongs to the page, not to the box: were its words in
// the cell they overlap, those inside would move to the cell's left side and the rest stay behind.
std::optional<std::pair<std::size_t, std::size_t>> cell_of(const PageTable& table,
                                                           const PageBox& word) {
  const auto column = band_of(table.columns, (word.x0 + word.x1) / 2);
  const auto row = band_of(table.rows, (word.y0 + word.y1) / 2);
  if (!column || !row) return std::nullopt;
  const double reach = (word.y1 - word.y0) / 4;
  if (table.ruled && (word.y0 < table.rows.front() - reach || word.y1 > table.rows.back() + reach))
    return std::nullopt;
  return std::pair{*row, *column};
}

// Whether a family's name says it sets every letter in one width (a typewriter's or a
// terminal's face).
bool named_fixed_pitch(const std::string& family) {
  for (const char* mark : {"Mono", "Courier", "Typewriter", "Consolas", "Code"})
    if (family.find(mark) != std::string::npos) return true;
  return false;
}

TextRun run_of(const LayoutWord& word) {
  const FontStyle style = font_style_of(word.font, word.program ? &*word.program : nullptr);
  // East Asian faces set their letters in cells of one width too, and say so; their text is no
  // code for it.
  const bool fixed_pitch = (word.fixed_pitch || named_fixed_pitch(style.family) ||
                            (word.program && named_fixed_pitch(word.program->family))) &&
                           east_asian_language(word.text).empty();
  return {word.text, style.family, word.size, style.bold, style.italic, word.color, fixed_pitch};
}

bool same_style(const TextRun& a, const TextRun& b) {
  return a.family == b.family && a.bold == b.bold && a.italic == b.italic && a.color == b.color &&
         a.fixed_pitch == b.fixed_pitch && std::abs(a.size - b.size) < 0.25;
}

// Whether `word` goes on along the line so far: on the same baseline band, to the right of it
// and not farther than a few ems.
bool continues_line(const TextLine& line, const LayoutWord& word) {
  if (word.rotated != line.rotated) return false;
  const double overlap = std::min(line.box.y1, word.box.y1) - std::max(line.box.y0, word.box.y0);
  const double shorter = std::min(height_of(line.box), height_of(word.box));
  if (shorter <= 0 || overlap < 0.5 * shorter) return false;
  const double size = std::max(word.size, 1.0);
  return word.box.x0 >= line.box.x1 - 0.5 * size && word.box.x0 - line.box.x1 <= 3 * size;
}

// The line as it is read. The layout has its words as drawn, left to right: a line that holds a
// right-to-left script is put in logical order, each character keeping its run's style, and
// marked as reading right to left when most of its letters do.
void in_reading_order(TextLine& line) {
  struct Styled {
    char32_t character = 0;
    std::size_t run = 0;
  };
  std::vector<Styled> characters;
  bool any_right_to_left = false;
  for (std::size_t r = 0; r < line.runs.size(); ++r) {
    for (const char32_t c : base::utf8_code_points(line.runs[r].text)) {
      any_right_to_left = any_right_to_left || character_run(c) == CharacterRun::right_to_left;
      characters.push_back({c, r});
    }
  }
  if (!any_right_to_left) return;
  const auto character_of = [](const Styled& styled) { return styled.character; };
  line.right_to_left = run_balance(characters, character_of) < 0;
  in_logical_order(characters, !line.right_to_left, character_of);
  std::vector<TextRun> runs;
  std::size_t current = line.runs.size();
  for (const Styled& styled : characters) {
    if (styled.run != current) {
      current = styled.run;
      runs.push_back(line.runs[current]);
      runs.back().text.clear();
    }
    base::append_utf8(runs.back().text, styled.character);
  }
  line.runs = std::move(runs);
}

// The foot most of the characters stand on (tenths of a point, to the count of characters).
double common_foot(const std::map<long, std::size_t>& feet) {
  return static_cast<double>(most_counted(feet)) / 10;
}

std::vector<TextLine> lines_of(const std::vector<const LayoutWord*>& words) {
  std::vector<TextLine> lines;
  std::vector<std::map<long, std::size_t>> feet;
  const LayoutWord* previous = nullptr;
  for (const LayoutWord* word : words) {
    const long foot = std::lround(word->box.y1 * 10);
    if (lines.empty() || !continues_line(lines.back(), *word)) {
      lines.push_back(TextLine{word->box, {run_of(*word)}, word->size, word->rotated});
      feet.emplace_back()[foot] += std::max<std::size_t>(1, word->text.size());
      previous = word;
      continue;
    }
    feet.back()[foot] += std::max<std::size_t>(1, word->text.size());
    TextLine& line = lines.back();
    const bool space =
        previous->space_after || word->box.x0 - line.box.x1 > 0.15 * std::max(word->size, 1.0);
    TextRun run = run_of(*word);
    if (space) line.runs.back().text += ' ';
    if (same_style(line.runs.back(), run)) {
      line.runs.back().text += run.text;
    } else {
      line.runs.push_back(std::move(run));
    }
    line.box = line.box.united(word->box);
    line.size = std::max(line.size, word->size);
    previous = word;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    lines[i].foot = common_foot(feet[i]);
    in_reading_order(lines[i]);
  }
  return lines;
}

// A list item's mark at the start of a line: a bullet or dash, or a number or letter with a
// full stop or bracket.
bool starts_list_item(const std::string& text) {
  static const std::regex kMark(
      "^(\xE2\x80\xA2|\xE2\x97\xA6|\xE2\x96\xAA|\xC2\xB7|\xE2\x80\x93|\\*|-|[0-9]{1,3}[.)]|[a-z][.)"
      "])"
      "\\s");
  return std::regex_search(text, kMark);
}

// Whether all of the line's letters are set in a fixed-pitch face: a line of code, or of a
// terminal's text, rather than prose that names a command in one.
bool set_fixed_pitch(const TextLine& line) {
  return std::all_of(line.runs.begin(), line.runs.end(), [](const TextRun& run) {
    return run.fixed_pitch || run.text.find_first_not_of(' ') == std::string::npos;
  });
}

bool joins(const TextBlock& block, const TextLine& next) {
  const TextLine& last = block.lines.back();
  if (next.rotated || last.rotated) return false;
  const double size = std::max(last.size, 1.0);
  if (std::abs(next.size - last.size) > 0.15 * size) return false;
  const double gap = next.box.y0 - last.box.y1;
  if (next.box.y0 <= last.box.y0 || gap > 0.7 * size) return false;
  // Code set close above or below prose is a paragraph of its own, however near its lines stand.
  // Where a line wholly in a fixed-pitch face meets one that is not, the paragraph goes on only
  // as close below as its lines stand (a display of code has some space set around it), and,
  // after a line that is not the paragraph's first, only where that line starts (an address or
  // a command that fills a line of prose); a first line may start elsewhere than the lines after
  // it (its indent, a list item's mark or label).
  if (set_fixed_pitch(next) != set_fixed_pitch(last)) {
    if (gap > 0.5 * size) return false;
    const bool prose_opens = block.lines.size() == 1 && !set_fixed_pitch(last);
    if (!prose_opens && std::abs(next.box.x0 - last.box.x0) > 0.25 * size) return false;
  }
  if (next.box.x0 > last.box.x1 || next.box.x1 < last.box.x0) return false;
  if (std::abs(next.box.x0 - block.box.x0) > 3 * size) return false;
  if (block.lines.size() >= 2 && std::abs((next.box.y0 - last.box.y0) - block.pitch) > 0.25 * size)
    return false;
  return !starts_list_item(line_text(next));
}

double dominant_size(const std::vector<TextLine>& lines) {
  std::map<long, std::size_t> counts;
  for (const TextLine& line : lines)
    for (const TextRun& run : line.runs) counts[std::lround(run.size * 2)] += run.text.size();
  return static_cast<double>(most_counted(counts)) / 2;
}

TextBlock opened_by(TextLine line) {
  TextBlock block;
  block.box = line.box;
  block.pitch = height_of(line.box);
  block.lines.push_back(std::move(line));
  return block;
}

// Whether `next` opens a paragraph of its own below `block`, a paragraph of one line so far,
// which has no pitch yet to tell the space between paragraphs from its lines' by: the line after
// `next` (`following`) goes on with it closer below than `next` stands below the block's line, as
// the first two lines of a paragraph after a one-line one do.
bool opens_after_one_line(const TextBlock& block, const TextLine& next, const TextLine* following) {
  if (block.lines.size() != 1 || !following || !joins(opened_by(next), *following)) return false;
  const TextLine& last = block.lines.back();
  const double above = next.foot - last.foot;
  const double below = following->foot - next.foot;
  return above - below > 0.25 * std::max(last.size, 1.0);
}

std::vector<TextBlock> blocks_of(std::vector<TextLine> lines) {
  std::vector<TextBlock> blocks;
  // Whether the last block was opened because its first two lines stand closer together by their
  // baselines than below the paragraph above: its pitch is then measured by the baselines too, as
  // a taller word in its first line (a key in a typewriter face) raises that line's top and would
  // otherwise leave the paragraph a pitch wide enough to take in the space below it.
  bool opened_by_baselines = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    TextLine& line = lines[i];
    const TextLine* following = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
    const bool joined = !blocks.empty() && joins(blocks.back(), line);
    if (joined && !opens_after_one_line(blocks.back(), line, following)) {
      TextBlock& block = blocks.back();
      const TextLine& first = block.lines.front();
      if (block.lines.size() == 1)
        block.pitch = opened_by_baselines ? line.foot - first.foot : line.box.y0 - first.box.y0;
      block.box = block.box.united(line.box);
      block.lines.push_back(std::move(line));
      continue;
    }
    opened_by_baselines = joined;
    blocks.push_back(opened_by(std::move(line)));
  }
  for (TextBlock& block : blocks) block.size = dominant_size(block.lines);
  return blocks;
}

}  // namespace

bool reads_right_to_left(const std::vector<TextLine>& lines) {
  const auto against = std::count_if(lines.begin(), lines.end(),
                                     [](const TextLine& line) { return line.right_to_left; });
  return 2 * against > static_cast<std::ptrdiff_t>(lines.size());
}

std::string line_text(const TextLine& line) {
  std::string text;
  for (const TextRun& run : line.runs) text += run.text;
  return text;
}

PageBlocks page_blocks(const PageLayout& layout,
                       const std::vector<std::optional<std::size_t>>& pictures) {
  PageBlocks out;
  out.width = layout.width;
  out.height = layout.height;
  std::vector<PageTable> tables = tables_of(layout.rules);
  std::vector<const LayoutWord*> unruled;
  for (const LayoutWord& word : layout.words) {
    const bool in_grid = std::any_of(tables.begin(), tables.end(), [&](const PageTable& table) {
      return cell_of(table, word.box).has_value();
    });
    if (!in_grid) unruled.push_back(&word);
  }
  for (PageTable& table : aligned_tables(unruled)) tables.push_back(std::move(table));
  // Each table's words, in reading order, and the place of its first word among the page's.
  std::vector<std::vector<std::vector<std::vector<const LayoutWord*>>>> cell_words;
  for (const PageTable& table : tables)
    cell_words.emplace_back(table.cells.size(),
                            std::vector<std::vector<const LayoutWord*>>(table.columns.size() - 1));
  std::vector<std::size_t> table_place(tables.size(), SIZE_MAX);
  // The flowing words in runs between tables: a run ends where a table's first word comes.
  std::vector<std::vector<const LayoutWord*>> stretches(1);
  std::vector<std::size_t> after_stretch;  // the table each stretch is followed by
  for (std::size_t w = 0; w < layout.words.size(); ++w) {
    const LayoutWord& word = layout.words[w];
    bool placed = false;
    for (std::size_t t = 0; t < tables.size() && !placed; ++t) {
      const auto cell = cell_of(tables[t], word.box);
      if (!cell) continue;
      cell_words[t][cell->first][cell->second].push_back(&word);
      placed = true;
      if (table_place[t] == SIZE_MAX) {
        table_place[t] = w;
        after_stretch.push_back(t);
        stretches.emplace_back();
      }
    }
    if (!placed) stretches.back().push_back(&word);
  }
  // A grid without words is a drawing, not a table.
  for (std::size_t s = 0; s < stretches.size(); ++s) {
    for (TextBlock& block : blocks_of(lines_of(stretches[s])))
      out.blocks.emplace_back(std::move(block));
    if (s < after_stretch.size()) {
      const std::size_t t = after_stretch[s];
      PageTable table = std::move(tables[t]);
      for (std::size_t r = 0; r < table.cells.size(); ++r)
        for (std::size_t c = 0; c < table.cells[r].size(); ++c)
          table.cells[r][c] = lines_of(cell_words[t][r][c]);
      out.blocks.emplace_back(std::move(table));
    }
  }
  // Images: each before the first block that starts below its top.
  for (std::size_t i = 0; i < layout.images.size(); ++i) {
    const PlacedImage& image = layout.images[i];
    auto top_of = [](const PageBlock& block) {
      return std::visit([](const auto& b) { return b.box.y0; }, block);
    };
    auto at = std::find_if(out.blocks.begin(), out.blocks.end(), [&](const PageBlock& block) {
      return !std::holds_alternative<PageImage>(block) && top_of(block) >= image.box.y0;
    });
    out.blocks.insert(at, PageImage{image.box, i < pictures.size() ? pictures[i] : std::nullopt});
  }
  return out;
}

}  // namespace wendle::standin
