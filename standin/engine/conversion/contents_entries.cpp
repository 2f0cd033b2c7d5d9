#include "standin/engine/conversion/contents_entries.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

#include "standin/engine/conversion/line_joint.hpp"

namespace wendle::standin {
namespace {

constexpr std::size_t kFewestContentsEntries = 3;
// The page numbers of one table of contents end within this many points of one another.
constexpr double kPageNumberSlack = 3.0;
// A page number without a leader stands this many ems or more right of its title.
constexpr double kPageNumberGap = 2.0;
// The lines of a title that wraps stand closer than this many ems apart, as the entries' lines do.
constexpr double kWrappedTitleGap = 0.5;

struct LinePlace {
  std::size_t block = 0;
  std::size_t line = 0;
};

// The lines of one row of the page, left to right.
struct EntryRow {
  std::vector<LinePlace> places;
  PageBox box;
};

// What a row says as an entry: its title's runs and the page number's run.
struct ContentsEntry {
  std::vector<TextRun> title;
  TextRun page;
  double edge = 0;
};

bool on_one_row(const PageBox& a, const PageBox& b) {
  const double overlap = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  return overlap > 0.5 * std::min(a.y1 - a.y0, b.y1 - b.y0);
}

std::vector<EntryRow> entry_rows_of(const PageBlocks& page,
                                    const std::vector<bool>& running_titles) {
  std::vector<EntryRow> rows;
  for (std::size_t b = 0; b < page.blocks.size(); ++b) {
    const auto* text = std::get_if<TextBlock>(&page.blocks[b]);
    if (!text || (b < running_titles.size() && running_titles[b])) continue;
    for (std::size_t l = 0; l < text->lines.size(); ++l) {
      const TextLine& line = text->lines[l];
      if (line.rotated || line.right_to_left) continue;
      auto row = std::find_if(rows.begin(), rows.end(),
                              [&](const EntryRow& r) { return on_one_row(r.box, line.box); });
      if (row == rows.end()) {
        rows.push_back({{{b, l}}, line.box});
      } else {
        row->places.push_back({b, l});
        row->box = row->box.united(line.box);
      }
    }
  }
  return rows;
}

const TextLine& line_at(const PageBlocks& page, LinePlace place) {
  return std::get<TextBlock>(page.blocks[place.block]).lines[place.line];
}

// The runs of the row's lines, left to right, a space between one line and the next.
std::vector<TextRun> runs_of(const PageBlocks& page, EntryRow& row) {
  std::sort(row.places.begin(), row.places.end(), [&](LinePlace a, LinePlace b) {
    return line_at(page, a).box.x0 < line_at(page, b).box.x0;
  });
  std::vector<TextRun> runs;
  for (const LinePlace& place : row.places) {
    for (const TextRun& run : line_at(page, place).runs) {
      if (!runs.empty() && !runs.back().text.ends_with(' ') &&
          &run == &line_at(page, place).runs.front())
        runs.back().text += ' ';
      runs.push_back(run);
    }
  }
  return runs;
}

std::string text_of(const std::vector<TextRun>& runs) {
  std::string text;
  for (const TextRun& run : runs) text += run.text;
  return text;
}

// The row as an entry: its text ends in a page number after a leader of dots, or after a gap of
// a few ems when the number is a line of its own.
std::optional<ContentsEntry> entry_of(const PageBlocks& page, EntryRow row) {
  ContentsEntry entry;
  entry.title = runs_of(page, row);
  if (entry.title.empty()) return std::nullopt;
  static const std::regex kNumbered("^(.*[\\s.])?([0-9]{1,4}|[ivxlc]{1,6})\\s*$");
  static const std::regex kLeader("^(.*?)[\\s.]*\\.\\s*\\.[\\s.]*$");
  std::smatch found;
  const std::string last = entry.title.back().text;
  if (!std::regex_match(last, found, kNumbered)) return std::nullopt;
  entry.page = entry.title.back();
  entry.page.text = found[2];
  entry.title.back().text = found[1];
  const TextLine& last_line = line_at(page, row.places.back());
  bool leader = false;
  if (entry.title.back().text.find_first_not_of(' ') == std::string::npos &&
      row.places.size() > 1) {
    // The number is a line of its own: a leader ends the title, or a wide gap stands before it.
    const TextLine& before = line_at(page, row.places[row.places.size() - 2]);
    leader = last_line.box.x0 - before.box.x1 >= kPageNumberGap * std::max(last_line.size, 1.0);
    entry.title.pop_back();
  }
  // The leader: runs of dots alone, then the dots that end the title's last run.
  static const std::regex kDots("[\\s.]*");
  while (!entry.title.empty() && std::regex_match(entry.title.back().text, kDots)) {
    leader = leader ||
             std::count(entry.title.back().text.begin(), entry.title.back().text.end(), '.') >= 2;
    entry.title.pop_back();
  }
  if (entry.title.empty()) return std::nullopt;
  std::string& end = entry.title.back().text;
  if (std::smatch dotted; std::regex_match(end, dotted, kLeader)) {
    end = dotted[1];
    leader = true;
  }
  if (!leader) return std::nullopt;
  // A leader set close after the title starts with a dot of its own.
  while (!end.empty() && (end.back() == ' ' || end.back() == '.')) end.pop_back();
  if (end.empty()) entry.title.pop_back();
  if (entry.title.empty()) return std::nullopt;
  entry.edge = last_line.box.x1;
  return entry;
}

// Whether the text holds a leader of dots or ends in a number: the end of an entry (of another
// table beside this one, an index's columns), where no title starts.
bool ends_entry(const std::string& text) {
  static const std::regex kEnd("(.*\\.\\s+\\..*)|(.*[0-9]\\s*)");
  return std::regex_match(text, kEnd);
}

// The row right above `found`'s, if it holds the start of the entry's title, which wraps onto the
// entry's line: a row that is no entry's nor ends one, as close above as the entries' lines
// stand, of their size, starting no farther right than the entry's line (whose title hangs under
// its number) and no farther left than the table's entries.
std::optional<std::size_t> wrapped_start(const PageBlocks& page, std::vector<EntryRow>& rows,
                                         const std::vector<bool>& taken, const EntryRow& found,
                                         double leftmost) {
  const TextLine& line = line_at(page, found.places.front());
  const double size = std::max(line.size, 1.0);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const PageBox& box = rows[r].box;
    if (taken[r] || box.y1 > found.box.y0 || found.box.y0 - box.y1 > kWrappedTitleGap * size)
      continue;
    const double row_size = line_at(page, rows[r].places.front()).size;
    if (std::abs(row_size - line.size) > 0.15 * size) continue;
    if (box.x0 > found.box.x0 + kPageNumberSlack || box.x0 < leftmost - kPageNumberSlack) continue;
    if (ends_entry(text_of(runs_of(page, rows[r])))) continue;
    return r;
  }
  return std::nullopt;
}

// Each entry's title with the lines it starts on above the entry's own (a title too long for one
// line), which then belong to the entry's row.
void join_wrapped_titles(const PageBlocks& page, std::vector<EntryRow>& rows,
                         std::vector<bool> taken,
                         std::vector<std::pair<std::size_t, ContentsEntry>>& entries) {
  double leftmost = rows[entries.front().first].box.x0;
  for (const auto& [row, entry] : entries) leftmost = std::min(leftmost, rows[row].box.x0);
  for (auto& [row, entry] : entries) {
    while (auto above = wrapped_start(page, rows, taken, rows[row], leftmost)) {
      taken[*above] = true;
      std::vector<TextRun> start = runs_of(page, rows[*above]);
      if (start.empty()) break;
      TextRun& end = start.back();
      switch (line_joint(text_of(start), text_of(entry.title))) {
        case LineJoint::space:
          if (!end.text.ends_with(' ')) end.text += ' ';
          break;
        case LineJoint::nothing:
          while (end.text.ends_with(' ')) end.text.pop_back();
          break;
        case LineJoint::unbroken:
          end.text = without_end_hyphen(end.text);
          break;
      }
      entry.title.insert(entry.title.begin(), start.begin(), start.end());
      EntryRow& joined = rows[row];
      joined.places.insert(joined.places.begin(), rows[*above].places.begin(),
                           rows[*above].places.end());
      joined.box = joined.box.united(rows[*above].box);
    }
  }
}

}  // namespace

void gather_contents_entries(PageBlocks& page, const std::vector<bool>& running_titles) {
  std::vector<EntryRow> rows = entry_rows_of(page, running_titles);
  std::vector<std::pair<std::size_t, ContentsEntry>> entries;
  // Rows that read as entries, whether or not they are the table's: none starts another's title.
  std::vector<bool> listing(rows.size(), false);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (auto entry = entry_of(page, rows[r])) {
      entries.emplace_back(r, std::move(*entry));
      listing[r] = true;
    }
  }
  // The right edge most entries end at: the page numbers of the table.
  std::map<long, std::size_t> edges;
  for (const auto& [row, entry] : entries) ++edges[std::lround(entry.edge / kPageNumberSlack)];
  std::size_t most = 0;
  long edge = 0;
  for (auto [at, count] : edges)
    if (count > most) {
      most = count;
      edge = at;
    }
  std::erase_if(entries, [&](const auto& found) {
    return std::abs(found.second.edge - static_cast<double>(edge) * kPageNumberSlack) >
           kPageNumberSlack;
  });
  if (entries.size() < kFewestContentsEntries) return;
  join_wrapped_titles(page, rows, listing, entries);
  std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
    return rows[a.first].box.y0 < rows[b.first].box.y0;
  });
  double leftmost = rows[entries.front().first].box.x0;
  for (const auto& [row, entry] : entries) leftmost = std::min(leftmost, rows[row].box.x0);
  // The lines the entries take, by block; the blocks they leave empty go.
  std::map<std::size_t, std::vector<std::size_t>> taken;
  for (const auto& [row, entry] : entries)
    for (const LinePlace& place : rows[row].places) taken[place.block].push_back(place.line);
  std::vector<PageBlock> blocks;
  bool placed = false;
  for (std::size_t b = 0; b < page.blocks.size(); ++b) {
    auto lines = taken.find(b);
    if (lines == taken.end()) {
      blocks.push_back(std::move(page.blocks[b]));
      continue;
    }
    if (!placed) {
      for (auto& [index, entry] : entries) {
        const EntryRow& row = rows[index];
        TextBlock block;
        block.box = row.box;
        TextLine line;
        line.box = row.box;
        line.runs = std::move(entry.title);
        line.size = entry.page.size;
        line.foot = row.box.y1;
        block.lines.push_back(std::move(line));
        block.size = entry.page.size;
        block.pitch = row.box.y1 - row.box.y0;
        block.listed_page = std::move(entry.page);
        block.listed_indent = row.box.x0 - leftmost;
        blocks.emplace_back(std::move(block));
      }
      placed = true;
    }
    auto& text = std::get<TextBlock>(page.blocks[b]);
    TextBlock rest = text;
    rest.lines.clear();
    for (std::size_t l = 0; l < text.lines.size(); ++l)
      if (std::find(lines->second.begin(), lines->second.end(), l) == lines->second.end())
        rest.lines.push_back(text.lines[l]);
    if (!rest.lines.empty()) {
      rest.box = rest.lines.front().box;
      for (const TextLine& line : rest.lines) rest.box = rest.box.united(line.box);
      blocks.emplace_back(std::move(rest));
    }
  }
  page.blocks = std::move(blocks);
}

}  // namespace wendle::standin
