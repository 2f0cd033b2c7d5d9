#include "standin/engine/reading/decoded_text_assignment.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "base/utf8.hpp"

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
    for (std::uint32_t r = 0; r < runs.size(); ++r) {
      for (std::uint32_t g = 0; g < runs[r].glyphs.size(); ++g) {
        const PageBox& box = runs[r].glyphs[g].box;
        // A glyph box larger than a page is no real glyph; it would fill the grid.
        if (!(box.x1 - box.x0 < 2000 && box.y1 - box.y0 < 2000)) continue;
        for (auto x = cell_of(box.x0 - kSlack); x <= cell_of(box.x1 + kSlack); ++x) {
          for (auto y = cell_of(box.y0 - kSlack); y <= cell_of(box.y1 + kSlack); ++y) {
            cells_[cell_key(x, y)].push_back({r, g});
          }
        }
      }
    }
  }

  // The glyph whose box holds the point, the one whose centre is nearest when several do.
  std::optional<GlyphRef> at(double x, double y) const {
    auto found = cells_.find(cell_key(cell_of(x), cell_of(y)));
    if (found == cells_.end()) return std::nullopt;
    std::optional<GlyphRef> best;
    double best_distance = std::numeric_limits<double>::max();
    for (const GlyphRef& ref : found->second) {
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
  const std::vector<PlacedRun>& runs_;
  std::unordered_map<std::int64_t, std::vector<GlyphRef>> cells_;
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

}  // namespace

AssignedText units_with_text(std::vector<PlacedRun> runs,
                             std::span<const DecodedCharacter> characters) {
  // The characters each glyph got, in the layout's order.
  std::vector<std::vector<std::vector<std::uint32_t>>> taken(runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) taken[r].resize(runs[r].glyphs.size());
  const GlyphGrid grid(runs);
  for (std::uint32_t i = 0; i < characters.size(); ++i) {
    const PageBox& box = characters[i].box;
    if (auto ref = grid.at((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2)) {
      taken[ref->run][ref->glyph].push_back(i);
    }
  }

  AssignedText out;
  out.places.resize(characters.size());
  std::vector<TextUnit>& units = out.units;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    TextUnit unit = std::move(runs[r].unit);
    const auto& glyphs = runs[r].glyphs;
    const DecodedCharacter* previous = nullptr;
    std::size_t previous_glyph = 0;
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
      const auto& mine = taken[r][g];
      for (std::size_t k = 0; k < mine.size(); ++k) {
        const DecodedCharacter& character = characters[mine[k]];
        if (previous && previous->word != character.word && previous->last_in_word &&
            (previous->space_after ||
             gap(unit, glyphs[previous_glyph], glyphs[g]) > 0.15 * unit.font_size)) {
          append(unit, U' ', between(glyphs[previous_glyph].box, glyphs[g].box));
        }
        out.places[mine[k]] =
            CharacterPlace{static_cast<std::uint32_t>(units.size()),
                           static_cast<std::uint32_t>(unit.character_boxes.size())};
        append(unit, character.character, share(unit, glyphs[g].box, k, mine.size()),
               mine.size() == 1 ? glyphs[g].code : FontCode{0, 0});
        previous = &character;
        previous_glyph = g;
      }
    }
    // A run that reads as nothing gives no unit; nothing points into it.
    if (unit.text.empty()) continue;
    unit.bbox = *unit.character_boxes.front();
    for (const auto& box : unit.character_boxes) {
      if (box) unit.bbox = unit.bbox.united(*box);
    }
    units.push_back(std::move(unit));
  }
  return out;
}

}  // namespace wendle::standin
