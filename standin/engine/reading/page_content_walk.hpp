// One walk of a page's content with libqpdf: its text sources and the runs of glyphs the engine
// places, before any text is decoded (see `page_text_units.hpp` for what they become).
#pragma once

#include <qpdf/QPDFPageObjectHelper.hh>
#include <utility>
#include <vector>

#include "standin/engine/fonts/document_fonts.hpp"
#include "standin/engine/reading/page_text_model.hpp"

namespace wendle::standin {

struct PlacedGlyph {
  PageBox box;
  // The glyph's start and end on its baseline, in page space.
  std::pair<double, double> start;
  std::pair<double, double> end;
  // The glyph's code.
  FontCode code;
  // The show operator that draws it (counted from 0 in its text object), where it starts past the
  // operator's start and how far it advances, in thousandths of an em as a TJ adjustment counts
  // them.
  std::size_t show = 0;
  double lead = 0;
  double advance = 0;
};

// A run of strings of one text object drawn on one line in one placed font: its unit without
// id or text, and its glyphs in drawing order.
struct PlacedRun {
  TextUnit unit;
  std::vector<PlacedGlyph> glyphs;
};

struct WalkedPage {
  std::vector<PlacedRun> runs;
  // Without ids or text.
  std::vector<TextSource> sources;
};

// `area` is the page's crop box in default user space; `fonts` the document's fonts read so far.
WalkedPage walk_page_content(QPDFPageObjectHelper& page, const PageBox& area, DocumentFonts& fonts);

}  // namespace wendle::standin
