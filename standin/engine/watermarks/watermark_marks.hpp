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
#include "standin/engine/watermarks/content_cuts.hpp"

namespace wendle::standin {

enum class MarkForm { annotation, marked_content, drawn };

// One rule of the analysis as it weighed a mark: whether it hit, what it measured and the
// thresholds it applied, by name.
struct MarkEvidence {
  using Values = std::vector<std::pair<std::string, std::string>>;

  std::string rule;
  bool hit = false;
  Values measurements;
  Values thresholds;
};

struct WatermarkMark {
  std::uint32_t page = 0;  // 0-based
  MarkForm form = MarkForm::annotation;
  // The mark's place among the marks of its form on its page, from 0.
  std::size_t ordinal = 0;
  // The text the mark shows (an annotation: its /Contents; a sequence: its /ActualText, else the
  // strings of its show operators; a drawing: the text its fonts say it draws); empty for a mark
  // that draws no text.
  std::string text;
  // Left, top, right, bottom in page units of the unrotated page, y downward from the crop box's
  // top-left corner, as the page model's boxes: an annotation's /Rect; what a sequence or a
  // drawing draws (a sequence that draws nothing measurable: the crop box).
  std::array<double, 4> bbox{};
  // "text", "image" or "path".
  std::string kind;
  // The rules that hit, the reasons the analysis took it for a watermark, every rule weighed.
  std::vector<std::string> rules;
  std::vector<std::string> reasons;
  std::vector<MarkEvidence> evidence;
  // A drawn mark: the SHA-256 of what it draws, the same for each of its copies; its drawing
  // operations in the page's content; how many of them; how many drawings on its page fill with
  // its pattern, when a pattern writes it.
  std::string digest;
  std::vector<ContentCut> cuts;
  std::size_t sources = 1;
  std::optional<std::uint32_t> pattern_hosts;
};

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
