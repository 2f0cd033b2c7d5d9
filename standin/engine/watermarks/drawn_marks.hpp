// The watermarks that pages draw without declaring them: drawings (see `page_drawings.hpp`) that
// bear the signs of a watermark. No sign alone makes one, since a document's own furniture has
// some of them too (a running header, a page number or a logo is drawn at the same place on every
// page); a drawing is taken for a watermark when
//   - it is large text of a few letters at least, turned off the page's axes and reaching across
//     the page ("rotated_large_text"), or
//   - it is translucent and lies over the page's text, reaching across the page
//     ("translucent_over_content"), or
//   - it is large light text of a few letters at least, drawn under the page's text and reaching
//     across the page ("light_text_behind_content"), or
//   - it is filled with a tiling pattern that writes text, over the text or across the page
//     ("text_in_pattern"), or
//   - the same drawing stands at the same place on many pages and is turned, translucent, or large
//     and either light or over the page's text (on any of those pages: copies of a mark are one
//     mark) ("repeated_with_signs").
// Paths count only when they are outlines (many segments: text drawn as shapes) or patterned
// text, and a drawing that holds most of the page's text is the page's own content, never a mark.
// Every rule weighed is given as evidence with what it measured and the threshold it applied.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "standin/engine/watermarks/page_drawings.hpp"
#include "standin/engine/watermarks/watermark_mark.hpp"

namespace wendle::standin {

// The pages whose drawings an analysis of `pages` (of a document of `page_count` pages) compares:
// those pages, and the pages nearest them while fewer than five are read, so that a mark repeated
// across the document shows as repeated on one page analysed alone.
std::vector<std::uint32_t> reference_pages(std::span<const std::uint32_t> pages,
                                           std::uint32_t page_count);

class DrawnMarkFinder {
 public:
  // `reference`: the drawings of the pages compared, by page index.
  explicit DrawnMarkFinder(const std::map<std::uint32_t, PageDrawings>& reference);

  // The undeclared marks of `page` (one of the reference pages), in the order the page draws
  // them, numbered from 0.
  std::vector<WatermarkMark> marks_on(std::uint32_t page) const;

 private:
  struct Copy {
    std::uint32_t page = 0;
    std::size_t index = 0;  // among the page's drawings
    PageBox box;
  };

  // The drawings of the reference pages that draw the same as `drawing` at the same place, one a
  // page (its own among them).
  std::vector<Copy> copies_of(const Drawing& drawing) const;
  // The characters of the page's text that the drawing `index` of `page` covers (remembered).
  std::size_t covered_characters(std::uint32_t page, std::size_t index) const;

  const std::map<std::uint32_t, PageDrawings>& reference_;
  // The reference pages' drawings by digest.
  std::multimap<std::string, Copy> by_digest_;
  mutable std::map<std::pair<std::uint32_t, std::size_t>, std::size_t> covered_;
};

}  // namespace wendle::standin
