// Rewriting the strings of one text object of a page, through libqpdf's content tokenizer: every
// other byte of the page's content stays as it was, and the document is written again (see
// written_pdf). A marked-content sequence around a rewritten string loses its /ActualText, which
// would go on giving readers the old text. A text object inside a form XObject is rewritten in the
// page's own copy of the form.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/engine/fonts/library_font_resource.hpp"
#include "standin/engine/fonts/sfnt_font.hpp"

namespace wendle::standin {

// A library font that rewritten text draws in (its strings then hold glyph ids, two bytes each):
// the font goes into the document and the page's resources, is set just before the strings
// drawn in it at the current size times `size_factor`, and the font that was current is set
// again right after them, so the rest of the text object draws as it did.
struct FontSwitch {
  std::string asset_id;
  std::shared_ptr<const SfntFont> font;
  GlyphCharacters used;
  double size_factor = 1;
};

// Strings drawn in one font, with a gap of `gap` thousandths of an em (as a TJ array counts them)
// between each two: the font that is current, or one of the rewrite's font switches.
struct ShowPiece {
  std::vector<std::string> strings;
  std::optional<std::size_t> font;
};

// What a show operator draws from now on: its pieces one after the other. The first takes the
// operator's place (one string replaces the operand, a TJ's array becoming one string without
// adjustments; several become a TJ array, a Tj or ' turning into TJ after a T* for the ', which
// moves to the next line; a " is given one string only); each further piece is a show operator
// of its own right after it.
struct ShowText {
  std::vector<ShowPiece> pieces;
  double gap = 0;
  // How far past the operator's start the first string starts, in thousandths of an em (a TJ
  // adjustment, negated): a TJ then opens with that adjustment (a " cannot take one).
  double lead = 0;
  // How far back the text position moves after the last piece's strings, in thousandths of an
  // em of the font that piece is drawn in (a TJ adjustment, closing its array): so that what the
  // text object draws on from there stands where it stood.
  double trail = 0;
  // Text narrowed to fit its place: the horizontal scaling (as Tz takes it, in percent) its
  // pieces are drawn with, and the one in effect before them, which is set again after them.
  struct Narrowing {
    double percent = 100;
    double restored_percent = 100;
  };
  std::optional<Narrowing> narrowing;
};

struct TextObjectRewrite {
  std::uint32_t page = 0;
  // The form XObjects the text object is drawn through, from the page's content in: for each,
  // the place of its Do among the Do operators of the content that draws it. Each of them is
  // copied, and that Do draws the copy, so that the form's other uses draw as they did.
  std::vector<std::size_t> forms;
  // The text object's place among the text objects (BT ... ET) of the content that holds it, from
  // 0.
  std::size_t text_object = 0;
  // For each show operator of the object (Tj, ', ", TJ) in order, what it draws from now on;
  // none leaves the operator as it is.
  std::vector<std::optional<ShowText>> shows;
  std::vector<FontSwitch> fonts;
};

// The document `bytes` with the rewrite made; none when qpdf cannot read it or the page does not
// exist.
std::optional<std::string> rewrite_text_object(std::string_view bytes,
                                               const TextObjectRewrite& rewrite);

}  // namespace wendle::standin
