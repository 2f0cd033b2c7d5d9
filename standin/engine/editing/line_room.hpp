// The room a unit's text has on its line, so that an edit that makes it longer is never drawn
// over the text beside it. Distances are along the unit's baseline from its origin, in points,
// counted the way an edit of its text grows (see `grows_backward`): from the line's start onward
// for text that reads left to right, back toward the line's start for text that reads right to
// left, which an edit keeps ending where it ended.
//
// The room ends where the next text of the line starts, the way the text grows: another unit
// whose box stands beside the unit's across at least a fifth of the height of the lower of the two
// and that starts past the unit's text (a quarter of an em of overlap aside, as a trailing space or
// a kerned letter takes). Text that starts within the unit's and runs on past it ends the room
// where the unit's text ends. Without either it ends at the page's side. Room the unit's own text
// takes already is never taken from it, even where it stands over other text.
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

// Whether an edit of the unit's text grows back toward its line's start: text that reads right to
// left (most of its letters run so) and whose end the engine knows, where the edited text is drawn
// to end again, as a reader of the line expects it to grow.
bool grows_backward(const TextUnit& unit);

// Where the box `box` starts and how far it reaches the way the unit's text grows, from the
// unit's origin.
double start_ahead(const TextUnit& line, const PageBox& box);
double reach_ahead(const TextUnit& line, const PageBox& box);

// Where the point (`x`, `y`) stands the way the unit's text grows.
double place_ahead(const TextUnit& line, double x, double y);

// Where the point (`x`, `y`) stands along the line of `line`, from its origin toward its end.
double place_along(const TextUnit& line, double x, double y);

}  // namespace wendle::standin
