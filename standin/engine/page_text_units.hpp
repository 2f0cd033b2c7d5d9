// The page model the engine derives from a page's content: the page's size and rotation, and its
// editable text units. A unit is a run of strings of one text object (BT ... ET) drawn on one line
// in one simple font whose codes decode to Unicode (see `SimpleFont`); a run in a font the engine
// cannot read, or with a code its encoding leaves undefined, gives no unit. The unit of a text
// object that is one run has the id of its text object in the source model, so units, sources and
// text edits name the same text alike; the runs of an object of several have ids derived from it
// and their place. The ids of one revision are stable.
//
// Geometry follows the page model's conventions: page units of the unrotated page (its crop box,
// which is the media box unless the page narrows it, as a viewer shows it), x to the right and y
// downward from the top-left corner. A gap of more than 0.15 em between two glyphs of a run
// reads as a space.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "standin/engine/session_store.hpp"
#include "standin/engine/simple_font.hpp"

namespace wendle::standin {

struct PageBox {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
};

struct TextUnit {
  std::string unit_id;
  std::string text;
  // The box of each character of `text` (code points); none for a line break.
  std::vector<std::optional<PageBox>> character_boxes;
  PageBox bbox;
  double origin_x = 0;
  double origin_y = 0;
  double direction_x = 1;
  double direction_y = 0;
  double font_size = 0;
  double character_spacing = 0;
  // Packed 24-bit RGB of the fill colour the text is drawn in.
  std::uint32_t color = 0;
  SimpleFont font;

  // Where the text sits in the content, for rewriting it: the text object's place among all the
  // page's text objects, and the show operators of the object (counted from 0) that draw the
  // unit's strings.
  std::size_t text_object = 0;
  std::vector<std::size_t> shows;
  // The unit's text object among the page's sources, and the run within it when it has several.
  std::size_t source_index = 0;
  std::optional<std::size_t> segment;
};

struct PageTextModel {
  double width = 595;
  double height = 842;
  // 0, 90, 180 or 270.
  int rotation = 0;
  std::vector<TextUnit> units;
};

// The models of pages `pages` (0-based, each within the revision) in that order. A document qpdf
// cannot read gets A4 pages without units.
std::vector<PageTextModel> page_text_models(const KeptRevision& revision,
                                            std::span<const std::uint32_t> pages);

}  // namespace wendle::standin
