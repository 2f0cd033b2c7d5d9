#include "standin/engine/editing/line_room.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/utf8.hpp"
#include "standin/engine/reading/logical_order.hpp"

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

// +1 where the unit's text grows toward its line's end, -1 where it grows back (see
// grows_backward).
double growth_of(const TextUnit& line) { return grows_backward(line) ? -1 : 1; }

Span ahead_span(const TextUnit& line, double growth, const PageBox& box) {
  return span_of(box, [&](double x, double y) { return growth * place_along(line, x, y); });
}

Span across_span(const TextUnit& line, const PageBox& box) {
  return span_of(box, [&](double x, double y) { return place_across(line, x, y); });
}

// Where the page's side stands the way the unit's text grows.
double page_side(const PageTextModel& page, const TextUnit& unit, double growth) {
  return ahead_span(unit, growth, PageBox{0, 0, page.width, page.height}).high;
}

}  // namespace

bool grows_backward(const TextUnit& unit) {
  const auto read = base::utf8_code_points(unit.text);
  return unit.text_end && unit.font_size > 0 && run_balance(read, [](char32_t c) { return c; }) < 0;
}

double place_along(const TextUnit& line, double x, double y) {
  return (x - line.origin_x) * line.direction_x + (y - line.origin_y) * line.direction_y;
}

double place_ahead(const TextUnit& line, double x, double y) {
  return growth_of(line) * place_along(line, x, y);
}

double start_ahead(const TextUnit& line, const PageBox& box) {
  return ahead_span(line, growth_of(line), box).low;
}

double reach_ahead(const TextUnit& line, const PageBox& box) {
  return ahead_span(line, growth_of(line), box).high;
}

LineRoom line_room(const PageTextModel& page, const TextUnit& unit) {
  LineRoom room;
  const double growth = growth_of(unit);
  const Span own_ahead = ahead_span(unit, growth, unit.bbox);
  room.reach = own_ahead.high;
  room.limit = page_side(page, unit, growth);
  const Span own_across = across_span(unit, unit.bbox);
  const double overlap_allowed = 0.25 * std::abs(unit.font_size);
  for (const TextUnit& other : page.units) {
    if (other.unit_id == unit.unit_id) continue;
    const Span across = across_span(unit, other.bbox);
    const double beside =
        std::min(across.high, own_across.high) - std::max(across.low, own_across.low);
    if (beside <= 0 || beside < kBeside * std::min(across.length(), own_across.length())) continue;
    const Span ahead = ahead_span(unit, growth, other.bbox);
    if (ahead.low < room.reach - overlap_allowed) {
      // Text that starts within the unit's and runs on past its end (a logo's letter kerned under
      // the unit's last) leaves it no room to grow.
      if (ahead.low > own_ahead.low && ahead.high > room.reach) {
        room.limit = std::min(room.limit, room.reach);
        room.next_text = true;
      }
      continue;
    }
    if (ahead.low < room.limit) {
      room.limit = ahead.low;
      room.next_text = true;
    }
  }
  room.limit = std::max(room.limit, room.reach);
  return room;
}

}  // namespace wendle::standin
