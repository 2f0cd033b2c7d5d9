#include "standin/engine/editing/line_room.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wendle::standin {
namespace {

// How much of the lower of two boxes must stand beside the other for the two to share a line: more
// than the lines above and below overlap a unit's box by where a font's ascent and descent reach
// past its line's pitch, less than a column whose lines are half a line off its neighbour's.
constexpr double kBeside = 0.2;

struct Span {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();

  void take(double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
  double length() const { return high - low; }
};

double place_across(const TextUnit& line, double x, double y) {
  return -(x - line.origin_x) * line.direction_y + (y - line.origin_y) * line.direction_x;
}

template <class Place>
Span span_of(const PageBox& box, Place place) {
  Span span;
  for (double x : {box.x0, box.x1}) {
    for (double y : {box.y0, box.y1}) span.take(place(x, y));
  }
  return span;
}

Span along_span(const TextUnit& line, const PageBox& box) {
  return span_of(box, [&](double x, double y) { return place_along(line, x, y); });
}

Span across_span(const TextUnit& line, const PageBox& box) {
  return span_of(box, [&](double x, double y) { return place_across(line, x, y); });
}

// Where the page's side stands along the unit's line.
double page_side(const PageTextModel& page, const TextUnit& unit) {
  return along_span(unit, PageBox{0, 0, page.width, page.height}).high;
}

}  // namespace

double place_along(const TextUnit& line, double x, double y) {
  return (x - line.origin_x) * line.direction_x + (y - line.origin_y) * line.direction_y;
}

double reach_along(const TextUnit& line, const PageBox& box) { return along_span(line, box).high; }

LineRoom line_room(const PageTextModel& page, const TextUnit& unit) {
  LineRoom room;
  room.reach = reach_along(unit, unit.bbox);
  room.limit = page_side(page, unit);
  const Span own_across = across_span(unit, unit.bbox);
  const double overlap_allowed = 0.25 * std::abs(unit.font_size);
  for (const TextUnit& other : page.units) {
    if (other.unit_id == unit.unit_id) continue;
    const Span across = across_span(unit, other.bbox);
    const double beside =
        std::min(across.high, own_across.high) - std::max(across.low, own_across.low);
    if (beside <= 0 || beside < kBeside * std::min(across.length(), own_across.length())) continue;
    const Span along = along_span(unit, other.bbox);
    if (along.low < room.reach - overlap_allowed) continue;
    if (along.low < room.limit) {
      room.limit = along.low;
      room.next_text = true;
    }
  }
  room.limit = std::max(room.limit, room.reach);
  return room;
}

}  // namespace wendle::standin
