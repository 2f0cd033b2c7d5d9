// The watermarks the engine recognises in a real PDF, and their removal, through libqpdf. Two
// forms of mark are the PDF format's own ways of saying "this is a watermark":
//   - an annotation of subtype /Watermark in the page's /Annots;
//   - a marked-content sequence of the page's content tagged /Artifact whose inline properties
//     name the subtype /Watermark (`/Artifact <</Subtype /Watermark>> BDC ... EMC`), as
//     watermarking tools and add_text_watermark below write it.
// Most watermarked files declare nothing, though: the third form is a drawing of the page's
// content that bears a watermark's signs (see `drawn_marks.hpp`).
// Removing marks drops exactly those annotations, sequences and drawing operations; every other
// byte of the page's content stays, and the document is written again with a document ID derived
// from its content, so the same removal from the same revision gives the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standin/engine/fonts/new_text_font.hpp"
#include "standin/engine/watermarks/watermark_mark.hpp"

namespace wendle::standin {

// The marks on the listed pages, page by page in the order listed: annotations, sequences, then
// drawn marks. None when qpdf cannot read the document or a page is past its end.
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
