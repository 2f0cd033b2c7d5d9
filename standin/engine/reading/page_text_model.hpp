// What the page model holds (see `page_text_units.hpp` for how a page is read into it): its
// editable text units, its text sources and the page's reading, in the page model's geometry
// (see `PageBox`).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/engine/fonts/page_font.hpp"
#include "standin/engine/reading/page_box.hpp"
#include "standin/engine/reading/page_reading.hpp"

namespace wendle::standin {

struct TextUnit {
  std::string unit_id;
  std::string text;
  // The box of each character of `text` (code points); none for a line break.
  std::vector<std::optional<PageBox>> character_boxes;
  // The code each character of `text` was read from: what a reader takes that code for, so that
  // an edit can write the character again in the code it came from where the font's own mapping
  // does not say. Of length 0 for a space the layout adds and for the characters of a glyph that
  // reads as several.
  std::vector<FontCode> character_codes;
  PageBox bbox;
  double origin_x = 0;
  double origin_y = 0;
  double direction_x = 1;
  double direction_y = 0;
  double font_size = 0;
  double character_spacing = 0;
  // The text state's horizontal scaling (Tz, 1 for 100 %) its first string is drawn with.
  double horizontal_scale = 1;
  // The narrowest gap between words its strings leave by a TJ adjustment (in thousandths of an
  // em, as TJ counts them), for fonts that draw no space glyph, as TeX's do; 0 when it leaves none.
  double word_gap = 0;
  // Packed 24-bit RGB of the fill colour the text is drawn in.
  std::uint32_t color = 0;
  std::shared_ptr<const PageFont> font;

  // Where the text sits in the content, for rewriting it: the form XObjects it is drawn through
  // (for each, the place of its Do among the Do operators of the content that draws it, from the
  // page's own content in; none for text of the page's content), the text object's place among
  // the text objects of the content that holds it, and the show operators of the object (counted
  // from 0) that draw the unit's strings, and whether the first of them is a " (which sets
  // spacing as it shows).
  std::vector<std::size_t> forms;
  std::size_t text_object = 0;
  std::vector<std::size_t> shows;
  bool first_show_sets_spacing = false;
  // Where its text starts and ends along the line, as its glyphs stand, past the start of its
  // first show operator, in thousandths of an em as a TJ adjustment counts them (none where the
  // glyph standing there is drawn by another operator): a layout that places each glyph itself
  // (cairo) opens a TJ with an adjustment that moves to the first glyph, or draws right-to-left
  // script from its far end back, so that the operator's start is not where the text stands.
  double text_start = 0;
  std::optional<double> text_end;
  // Where its origin (where its first string starts, empty or not) stands past the start of its
  // first show operator, in the same thousandths: what follows an edit is drawn on from the
  // operator's start, which its origin alone does not say once an edit writes the operator anew.
  double origin_lead = 0;
  // The unit's text object among the page's sources, and the run within it when it has several.
  std::size_t source_index = 0;
  std::optional<std::size_t> segment;
};

// One text source: a text object that draws a string, in the page's content or in a form
// XObject the page draws.
struct TextSource {
  std::string source_id;
  // Where the text object is, as for a unit: the forms it is drawn through and its place among
  // the text objects (BT ... ET) of the content that holds it, from 0.
  std::vector<std::size_t> forms;
  std::size_t text_object = 0;
  // The bytes of each string operand, in content-stream order.
  std::vector<std::string> operands;
  // The font each operand is drawn in, as the engine reads it (none where it places none).
  std::vector<std::shared_ptr<const PageFont>> operand_fonts;
  // The font resource (as "/F1") and size in effect when the object draws its first string.
  std::string font_resource;
  double font_size = 0;
  // The decoded text of its runs, a space between two runs.
  std::string text;
  // The last position a Td, TD or Tm in it set.
  double origin_x = 0;
  double origin_y = 0;
};

struct PageTextModel {
  double width = 595;
  double height = 842;
  // 0, 90, 180 or 270.
  int rotation = 0;
  std::vector<TextUnit> units;
  std::vector<TextSource> sources;
  // The units' text as a reader reads the page, for search.
  PageReading reading;
};

}  // namespace wendle::standin
