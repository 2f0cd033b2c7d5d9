// What a page's content draws, one drawing at a time, read with libqpdf for the watermark
// analysis: each text object's runs of like text, each image, each form XObject (measured by
// what it draws inside, as one drawing), each painted path, with where it lies on the page, how
// it is turned, how opaque and how light it is, the text it shows, and the bytes of the page's
// content that draw it. Most watermarks are such drawings that declare nothing of themselves
// (see `drawn_marks.hpp` for which ones are taken for watermarks).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <utility>
#include <vector>

#include "standin/engine/fonts/document_fonts.hpp"
#include "standin/engine/reading/page_box.hpp"
#include "standin/engine/watermarks/content_cuts.hpp"

namespace wendle::standin {

using PagePoint = std::pair<double, double>;

// A parallelogram on the page (a glyph run, an image, a box), corners in order around it, in page
// units of the unrotated page with y downward from the crop box's top-left corner.
struct PageQuad {
  std::array<PagePoint, 4> corners{};

  double area() const;
  bool holds(PagePoint point) const;
  PagePoint centre() const;
  PageBox box() const;
};

enum class DrawingKind { text, image, path, form };

// The glyphs one show operator draws.
struct DrawnRun {
  PageQuad quad;
  double size = 0;   // the font size after the matrices
  double angle = 0;  // of the baseline, degrees counter-clockwise in user space
  std::size_t characters = 0;
  bool visible = true;  // not in an invisible rendering mode (a scan's recognised text)
};

struct Drawing {
  DrawingKind kind = DrawingKind::text;
  // The bytes of the page's content that draw it (see `content_cuts.hpp`).
  std::vector<ContentCut> cuts;
  // The text it shows (a form's or a pattern's inside), UTF-8.
  std::string text;
  // The text it draws, a form's inside too.
  std::vector<DrawnRun> runs;
  // What it covers: its glyph runs, its images, its filled paths.
  std::vector<PageQuad> footprint;
  double font_size = 0;  // of its largest text
  double angle = 0;      // of its largest text, else of its own axes
  double alpha = 1;      // the least opacity of what it draws (the graphics state's constant alpha)
  bool soft_masked = false;  // drawn through a graphics state's soft mask
  double lightness = 0;      // of its darkest fill or stroke colour: 0 black, 1 white
  std::size_t segments = 0;  // the path segments it draws (a form's inside too)
  // Filled with a tiling pattern that draws text: the pattern's resource name.
  std::optional<std::string> text_pattern;
  // The SHA-256 of what it draws wherever it is drawn: the same for the same text in the same
  // font and size, the same image or form content, the same outline.
  std::string digest;
  // The page's declared watermark sequence it lies in (their ordinal), when it does.
  std::optional<std::size_t> sequence;
  // Inside marked content the page declares as another artifact (a running header, a page
  // number): the document's own furniture.
  bool artifact = false;
};

struct PageDrawings {
  double width = 0;
  double height = 0;
  std::vector<Drawing> drawings;
};

// The page's content streams joined into one, as qpdf joins them to parse them (the bytes that
// the drawings' cuts name).
std::string joined_page_content(QPDFPageObjectHelper& page);

// The drawings of `page`, whose content `content` is (joined_page_content of it) in `pdf`;
// `fonts` the document's fonts read so far. Throws what qpdf throws.
PageDrawings page_drawings(QPDF& pdf, QPDFPageObjectHelper& page, const std::string& content,
                           DocumentFonts& fonts);

}  // namespace wendle::standin
