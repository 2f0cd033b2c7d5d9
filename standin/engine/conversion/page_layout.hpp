// What one PDF page holds for a Word document: its words in reading order as poppler's text
// layout finds them (the order pdftotext reads), with their fonts, sizes and colours; the images
// it draws, where and how large; the thin rules its paths draw, of which tables are made; and
// whether it paints anything else (shapes, shadings), which the document does not carry. Boxes
// are in points of the page as it is shown (its /Rotate applied), from its top-left corner.
#pragma once

#include <poppler/cpp/poppler-document.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>
#include <vector>

#include "standin/engine/fonts/embedded_program.hpp"
#include "standin/engine/reading/page_box.hpp"
#include "standin/engine/reading/page_text_units.hpp"

namespace wendle::standin {

struct LayoutWord {
  std::string text;  // UTF-8
  PageBox box;
  // The base font without its subset prefix.
  std::string font;
  // What the font's embedded program says of its family, where it is known.
  std::optional<ProgramFamily> program;
  // The font sets every letter in one width, as its program or its descriptor says.
  bool fixed_pitch = false;
  double size = 0;
  std::uint32_t color = 0;  // packed RGB
  bool space_after = false;
  // Set along another direction than left to right.
  bool rotated = false;
};

struct PlacedImage {
  // The image's object, which names it among the document's images.
  QPDFObjectHandle image;
  PageBox box;
};

struct PageLayout {
  double width = 0;
  double height = 0;
  std::vector<LayoutWord> words;
  std::vector<PlacedImage> images;
  // Lines and rectangles thinner than a few points, horizontal or vertical.
  std::vector<PageBox> rules;
  // Paths other than rules, shadings and inline images: drawing the document leaves out.
  std::size_t other_paint = 0;
};

// The font name `name` without a subset prefix ("ABCDEF+").
std::string without_subset_prefix(const std::string& name);

// Page `index` (0-based) of the document: `page` as qpdf reads it, `decoded` as poppler does,
// `model` the engine's page model of it (for the colours of the words; may be null).
PageLayout read_page_layout(QPDFPageObjectHelper page, const poppler::document& decoded, int index,
                            const PageTextModel* model);

}  // namespace wendle::standin
