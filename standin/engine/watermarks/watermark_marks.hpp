// The watermarks the engine recognises in a real PDF, and their removal, through libqpdf. Two
// forms count as a watermark mark, both the PDF format's own ways of saying "this is a
// watermark":
//   - an annotation of subtype /Watermark in the page's /Annots;
//   - a marked-content sequence of the page's content tagged /Artifact whose inline properties
//     name the subtype /Watermark (`/Artifact <</Subtype /Watermark>> BDC ... EMC`), as
//     watermarking tools and add_text_watermark below write it.
// Removing marks drops exactly those annotations and sequences; every other byte of the page's
// content stays, and the document is written again with a document ID derived from its content,
// so the same removal from the same revision gives the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standin/engine/fonts/new_text_font.hpp"

namespace wendle::standin {

enum class MarkForm { annotation, marked_content };

struct WatermarkMark {
  std::uint32_t page = 0;  // 0-based
  MarkForm form = MarkForm::annotation;
  // The mark's place among the marks of its form on its page, from 0.
  std::size_t ordinal = 0;
  // The text the mark shows, as the strings of its show operators (an annotation: its appearance
  // stream's, else its /Contents); empty for a mark that draws no text.
  std::string text;
  // Left, bottom, right, top in default user space: an annotation's /Rect; a sequence's page
  // crop box, since the engine does not measure what it draws.
  std::array<double, 4> bbox{};
};

// The marks on the listed pages, page by page in the order listed, annotations before sequences.
// None when qpdf cannot read the document or a page is past its end.
std::optional<std::vector<WatermarkMark>> find_watermark_marks(
    std::string_view bytes, std::span<const std::uint32_t> pages);

// The document without `marks` (as find_watermark_marks gave them for these bytes); none when
// qpdf cannot read it or a mark's page is past its end.
std::optional<std::string> remove_watermark_marks(std::string_view bytes,
                                                  std::span<const WatermarkMark> marks);

// The document with `text` (one line) drawn in grey across the middle of each listed page along
// its diagonal, in `font` (chosen for `text`), as one watermark sequence appended to the page's
// content. None when qpdf cannot read it or a page is past its end.
std::optional<std::string> add_text_watermark(std::string_view bytes,
                                              std::span<const std::uint32_t> pages,
                                              std::string_view text, const NewTextFont& font);

// The crop box of every page, in order (left, bottom, right, top); none when qpdf cannot read it.
std::optional<std::vector<std::array<double, 4>>> page_crop_boxes(std::string_view bytes);

}  // namespace wendle::standin
