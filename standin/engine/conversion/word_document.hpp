// The main part (word/document.xml) of a converted Word document, in one of two modes:
//
// - preserve: each page a section of the page's size and margins; text blocks in frames at their
//   places, with exact line heights, their lines narrowed where this machine's face for them is
//   wider than the PDF's; runs keep their font family, size, weight, slant and colour; images
//   are anchored at their place and size; plain grids become tables at their place.
// - reflow: paragraphs in Word's styles (headings from the font sizes, list items, body text),
//   runs keeping their weight, slant and colour, images inline, tables in the flow; the pages'
//   running matter in the header and footer (running_ends).
//
// East Asian text names its font as w:eastAsia and its language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/engine/conversion/face_widths.hpp"
#include "standin/engine/conversion/page_blocks.hpp"
#include "standin/engine/conversion/pdf_image.hpp"
#include "standin/engine/conversion/word_styles.hpp"

namespace wendle::standin {

enum class WordMode { preserve, reflow };

struct WordBody {
  std::string document_xml;
  // The header and footer parts (word/header1.xml, word/footer1.xml) the document's section
  // refers to, where it has them (re-flowing only).
  std::optional<std::string> header_xml;
  std::optional<std::string> footer_xml;
  // Characters written as text, the spaces between words aside: the PDF's words, which the
  // document's text is told against, hold none.
  std::uint64_t characters = 0;
};

// The relationship id of picture `index` in the document's relationships.
std::string picture_relationship(std::size_t index);

// The relationship ids of the header and footer parts.
inline constexpr const char* kHeaderRelationship = "rIdHeader";
inline constexpr const char* kFooterRelationship = "rIdFooter";

// `body_size` is the size most of the document's text has (reflow tells headings by it); `widths`
// measures the runs of lines kept in place (none: they are not fitted).
WordBody word_document(const std::vector<PageBlocks>& pages,
                       const std::vector<PictureFile>& pictures, WordMode mode,
                       const WordStyles& styles, double body_size, FaceWidths* widths);

}  // namespace wendle::standin
