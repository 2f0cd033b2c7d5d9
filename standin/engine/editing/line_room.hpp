// The room a unit's text has on its line, so that an edit that makes it longer is never drawn
// over the text beside it. Distances are along the unit's baseline from its origin, in points.
//
// The room ends where the next text of the line starts: another unit whose box stands beside
// the unit's across at least a fifth of the height of the lower of the two and that starts past
// the unit's text (a quarter of an em of overlap aside, as a trailing space or a kerned letter
// takes). Without one it ends at the page's side. Room the unit's own text takes already is never
// taken from it, even where it stands over other text.
#pragma once

#include "standin/engine/reading/page_text_units.hpp"

namespace wendle::standin {

struct LineRoom {
  // Where the unit's text ends now.
  double reach = 0;
  // How far text drawn where the unit starts may reach.
  double limit = 0;
  // Whether the next text of the line bounds it, rather than the page's side.
  bool next_text = false;
};

LineRoom line_room(const PageTextModel& page, const TextUnit& unit);

// How far along the line of `line` (from its origin) the box `box` reaches.
double reach_along(const TextUnit& line, const PageBox& box);

// Where along the line of `line` the point (`x`, `y`) stands.
double place_along(const TextUnit& line, double x, double y);

}  // namespace wendle::standin
