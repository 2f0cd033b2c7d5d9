#include "standin/engine/reading/decoded_text_assignment.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "standin/engine/reading/logical_order.hpp"

namespace wendle::standin {
namespace {

// The page is cut into square cells; a glyph is listed in every cell its box touches.
constexpr double kCell = 16;
// How far outside a glyph's box a character's centre may lie and still be its own.
constexpr double kSlack = 1;

struct GlyphRef {
  std::uint32_t run = 0;
  std::uint32_t glyph = 0;
};

std::int64_t cell_key(std::int64_t x, std::int64_t y) { return (x << 32) ^ (y & 0xFFFFFFFF); }

std::int64_t cell_of(double value) { return static_cast<std::int64_t>(std::floor(value / kCell)); }

class GlyphGrid {
 public:
  explicit GlyphGrid(const std::vector<PlacedRun>& runs) : runs_(runs) {
    std::size_t glyphs = 0;
    for (const PlacedRun& run : runs) glyphs += run.glyphs.size();
    // Most glyphs of running text lie in one or two cells.
    cells_.reserve(glyphs * 2);
    for (std::uint32_t r = 0; r < runs.size(); ++r) {
      for (std::uint32_t g = 0; g < runs[r].glyphs.size(); ++g) {
        const PageBox& box = runs[r].glyphs[g].box;
        // A glyph box larger than a page is no real glyph; it would fill the grid.
        if (!(box.x1 - box.x0 < 2000 && box.y1 - box.y0 < 2000)) continue;
        for (auto x = cell_of(box.x0 - kSlack); x <= cell_of(box.x1 + kSlack); ++x) {
          for (auto y = cell_of(box.y0 - kSlack); y <= cell_of(box.y1 + kSlack); ++y) {
            cells_.push_back({cell_key(x, y), {r, g}});
          }
        }
      }
    }
    // A cell's glyphs stay in the order they were listed in, which decides between two as near.
    std::ranges::stable_sort(cells_, {}, &Listed::cell);
  }

  // The glyph whose box holds the point, the one whose centre is nearest when several do.
  std::optional<GlyphRef> at(double x, double y) const {
    const auto [from, to] =
        std::ranges::equal_range(cells_, cell_key(cell_of(x), cell_of(y)), {}, &Listed::cell);
    std::optional<GlyphRef> best;
    double best_distance = std::numeric_limits<double>::max();
    for (auto listed = from; listed != to; ++listed) {
      const GlyphRef& ref = listed->glyph;
      const PageBox& box = runs_[ref.run].glyphs[ref.glyph].box;
      if (x < box.x0 - kSlack || x > box.x1 + kSlack || y < box.y0 - kSlack ||
          y > box.y1 + kSlack) {
        continue;
      }
      const double distance = std::hypot(x - (box.x0 + box.x1) / 2, y - (box.y0 + box.y1) / 2);
      if (distance < best_distance) {
        best_distance = distance;
        best = ref;
      }
    }
    return best;
  }

 private:
  // A glyph listed in a cell.
  struct Listed {
    std::int64_t cell = 0;
    GlyphRef glyph;
  };

  const std::vector<PlacedRun>& runs_;
  // By cell.
  std::vector<Listed> cells_;
};

// The characters each glyph of a run got, in the layout's order.
class GlyphCharacters {
 public:
  // `starts` holds where each glyph's characters start in `characters`, and their end last.
  GlyphCharacters(std::span<const std::uint32_t> starts, std::span<const std::uint32_t> characters)
      : starts_(starts), characters_(characters) {}

  std::size_t size() const { return starts_.size() - 1; }
  std::span<const std::uint32_t> operator[](std::size_t glyph) const {
    return characters_.subspan(starts_[glyph], starts_[glyph + 1] - starts_[glyph]);
  }

 private:
  std::span<const std::uint32_t> starts_;
  std::span<const std::uint32_t> characters_;
};

// Which characters each glyph of `runs` got: the glyph whose box holds a character's centre.
class TakenCharacters {
 public:
  TakenCharacters(const std::vector<PlacedRun>& runs,
                  std::span<const DecodedCharacter> characters) {
    // The glyphs of all runs counted in one row, run after run.
    first_glyph_.reserve(runs.size() + 1);
    std::uint32_t glyphs = 0;
    for (const PlacedRun& run : runs) {
      first_glyph_.push_back(glyphs);
      glyphs += static_cast<std::uint32_t>(run.glyphs.size());
    }
    first_glyph_.push_back(glyphs);
    const GlyphGrid grid(runs);
    constexpr std::uint32_t kNoGlyph = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> glyph_of(characters.size(), kNoGlyph);
    starts_.assign(glyphs + 1, 0);
    for (std::uint32_t i = 0; i < characters.size(); ++i) {
      const PageBox& box = characters[i].box;
      if (auto ref = grid.at((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2)) {
        glyph_of[i] = first_glyph_[ref->run] + ref->glyph;
        ++starts_[glyph_of[i] + 1];
      }
    }
    for (std::uint32_t g = 0; g < glyphs; ++g) starts_[g + 1] += starts_[g];
    characters_.resize(starts_.back());
    std::vector<std::uint32_t> filled(starts_.begin(), starts_.end() - 1);
    for (std::uint32_t i = 0; i < characters.size(); ++i) {
      if (glyph_of[i] != kNoGlyph) characters_[filled[glyph_of[i]]++] = i;
    }
  }

  GlyphCharacters of_run(std::size_t run) const {
    const std::span<const std::uint32_t> starts(starts_);
    return {starts.subspan(first_glyph_[run], first_glyph_[run + 1] - first_glyph_[run] + 1),
            characters_};
  }

 private:
  std::vector<std::uint32_t> first_glyph_;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> characters_;
};

void append(TextUnit& unit, char32_t character, const PageBox& box, FontCode code = {0, 0}) {
  base::append_utf8(unit.text, character);
  unit.character_boxes.push_back(box);
  unit.character_codes.push_back(code);
}

// How far the glyph starting at `start` lies past the end of the previous one, along the run.
double gap(const TextUnit& unit, const PlacedGlyph& previous, const PlacedGlyph& next) {
  return unit.direction_x * (next.start.first - previous.end.first) +
         unit.direction_y * (next.start.second - previous.end.second);
}

// The code of the space glyph drawn between the glyphs at `from` and `to` of `order` that reads as
// no character of its own, as a word space that word spacing widens is; none (a code of length 0)
// where the space is only a gap between them.
FontCode space_code_between(const std::vector<PlacedGlyph>& glyphs,
                            const std::vector<std::size_t>& order, const GlyphCharacters& taken,
                            std::size_t from, std::size_t to) {
  for (std::size_t at = from + 1; at < to; ++at) {
    const PlacedGlyph& glyph = glyphs[order[at]];
    if (taken[order[at]].empty() && glyph.code.length == 1 && glyph.code.code == 32) {
      return glyph.code;
    }
  }
  return {0, 0};
}

// The gap between two glyphs' boxes, where a space between them is.
PageBox between(const PageBox& a, const PageBox& b) {
  return {std::min(a.x1, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x0), std::max(a.y1, b.y1)};
}

// Part `k` of `count` of a glyph's box, cut along the run: a glyph that reads as several
// characters (a ligature) gives each an equal share.
PageBox share(const TextUnit& unit, const PageBox& box, std::size_t k, std::size_t count) {
  if (count <= 1) return box;
  const double from = static_cast<double>(k) / static_cast<double>(count);
  const double to = static_cast<double>(k + 1) / static_cast<double>(count);
  if (std::abs(unit.direction_x) >= std::abs(unit.direction_y)) {
    const double width = box.x1 - box.x0;
    return unit.direction_x >= 0
               ? PageBox{box.x0 + width * from, box.y0, box.x0 + width * to, box.y1}
               : PageBox{box.x1 - width * to, box.y0, box.x1 - width * from, box.y1};
  }
  const double height = box.y1 - box.y0;
  return unit.direction_y >= 0
             ? PageBox{box.x0, box.y0 + height * from, box.x1, box.y0 + height * to}
             : PageBox{box.x0, box.y1 - height * to, box.x1, box.y1 - height * from};
}

// Where a glyph starts along its run's line.
double place_along(const TextUnit& unit, const PlacedGlyph& glyph) {
  return unit.direction_x * glyph.start.first + unit.direction_y * glyph.start.second;
}

// The order in which a run's glyphs give their characters to its unit: the order they are drawn
// in, except in a run that holds right-to-left script, which a layout may draw either way (cairo
// draws it from its right end leftward, LibreOffice from its left end): there, the order they
// stand in along the line, from its start, so that the unit reads as drawn before it is put into
// the order it is read in.
std::vector<std::size_t> glyph_order(const PlacedRun& run, const GlyphCharacters& taken,
                                     std::span<const DecodedCharacter> characters) {
  std::vector<std::size_t> order(run.glyphs.size());
  for (std::size_t g = 0; g < order.size(); ++g) order[g] = g;
  const bool right_to_left = std::ranges::any_of(order, [&](std::size_t g) {
    return std::ranges::any_of(taken[g], [&](std::uint32_t i) {
      return character_run(characters[i].character) == CharacterRun::right_to_left;
    });
  });
  if (!right_to_left) return order;
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    return place_along(run.unit, run.glyphs[a]) < place_along(run.unit, run.glyphs[b]);
  });
  return order;
}

// Sets where the unit's text stands in its first show operator (see `TextUnit::text_start`),
// from its glyphs that read as text, in `order`, the order they stand in along the line.
void place_text_in_first_show(TextUnit& unit, const std::vector<PlacedGlyph>& glyphs,
                              const std::vector<std::size_t>& order, const GlyphCharacters& taken) {
  const PlacedGlyph* first = nullptr;
  const PlacedGlyph* last = nullptr;
  for (const std::size_t g : order) {
    if (taken[g].empty()) continue;
    if (!first) first = &glyphs[g];
    last = &glyphs[g];
  }
  if (!first || unit.shows.empty()) return;
  if (first->show == unit.shows.front()) unit.text_start = first->lead;
  if (last->show == unit.shows.front()) unit.text_end = last->lead + last->advance;
}

// Puts the characters of `unit`, which stand as drawn from the line's start, into the order they
// are read in, and the places that point into it (it is unit `unit_index`) with them. Text reads
// the way most of its letters run.
void read_in_logical_order(TextUnit& unit, std::uint32_t unit_index,
                           std::vector<std::optional<CharacterPlace>>& places) {
  const std::u32string drawn = base::utf8_code_points(unit.text);
  if (std::ranges::none_of(
          drawn, [](char32_t c) { return character_run(c) == CharacterRun::right_to_left; })) {
    return;
  }
  std::vector<std::uint32_t> order(drawn.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto character_of = [&](std::uint32_t i) { return drawn[i]; };
  in_logical_order(order, run_balance(order, character_of) >= 0, character_of);
  TextUnit read = unit;
  read.text.clear();
  read.character_boxes.clear();
  read.character_codes.clear();
  std::vector<std::uint32_t> read_at(order.size());
  for (std::uint32_t at = 0; at < order.size(); ++at) {
    base::append_utf8(read.text, drawn[order[at]]);
    read.character_boxes.push_back(unit.character_boxes[order[at]]);
    read.character_codes.push_back(unit.character_codes[order[at]]);
    read_at[order[at]] = at;
  }
  for (auto& place : places) {
    if (place && place->unit == unit_index) place->index = read_at[place->index];
  }
  unit = std::move(read);
}

}  // namespace

AssignedText units_with_text(std::vector<PlacedRun> runs,
                             std::span<const DecodedCharacter> characters) {
  const TakenCharacters taken_by_runs(runs, characters);

  AssignedText out;
  out.places.resize(characters.size());
  std::vector<TextUnit>& units = out.units;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const GlyphCharacters taken = taken_by_runs.of_run(r);
    const std::vector<std::size_t> order = glyph_order(runs[r], taken, characters);
    TextUnit unit = std::move(runs[r].unit);
    const auto& glyphs = runs[r].glyphs;
    const DecodedCharacter* previous = nullptr;
    std::size_t previous_glyph = 0;
    std::size_t previous_at = 0;
    for (std::size_t at = 0; at < order.size(); ++at) {
      const std::size_t g = order[at];
      const auto mine = taken[g];
      for (std::size_t k = 0; k < mine.size(); ++k) {
        const DecodedCharacter& character = characters[mine[k]];
        if (previous && previous->word != character.word && previous->last_in_word &&
            (previous->space_after ||
             gap(unit, glyphs[previous_glyph], glyphs[g]) > 0.15 * unit.font_size)) {
          append(unit, U' ', between(glyphs[previous_glyph].box, glyphs[g].box),
                 space_code_between(glyphs, order, taken, previous_at, at));
        }
        out.places[mine[k]] =
            CharacterPlace{static_cast<std::uint32_t>(units.size()),
                           static_cast<std::uint32_t>(unit.character_boxes.size())};
        append(unit, character.character, share(unit, glyphs[g].box, k, mine.size()),
               mine.size() == 1 ? glyphs[g].code : FontCode{0, 0});
        previous = &character;
        previous_glyph = g;
        previous_at = at;
      }
    }
    // A run that reads as nothing gives no unit; nothing points into it.
    if (unit.text.empty()) continue;
    place_text_in_first_show(unit, runs[r].glyphs, order, taken);
    read_in_logical_order(unit, static_cast<std::uint32_t>(units.size()), out.places);
    unit.bbox = *unit.character_boxes.front();
    for (const auto& box : unit.character_boxes) {
      if (box) unit.bbox = unit.bbox.united(*box);
    }
    units.push_back(std::move(unit));
  }
  return out;
}

}  // namespace wendle::standin
