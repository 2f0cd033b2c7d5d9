// Making new PDF documents from the pages of others, through libqpdf: every page operation of the
// engine (rotate, reorder, delete, insert a blank page, duplicate, extract, split, merge) is one
// list of page picks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wendle::standin {

// One page of the new document: page `index` (0-based) of document `document`, turned clockwise
// by `rotate` degrees more than it was (a multiple of 90). A `blank` pick is a new empty page of
// that page's size and turn instead.
struct PagePick {
  std::size_t document = 0;
  std::uint32_t index = 0;
  int rotate = 0;
  bool blank = false;
};

// A new PDF holding the picked pages in order (a page picked twice is there twice). When one of
// the documents is encrypted, the new one is encrypted as the first of them that is (its method,
// permissions and passwords); otherwise it is written with a document ID derived from its content,
// so the same picks of the same documents give the same bytes every time. None when qpdf cannot
// read one of the documents or a pick lies outside its document.
std::optional<std::string> assemble_pdf(std::span<const std::string_view> documents,
                                        std::span<const PagePick> picks);

// `document` with its pages made the picked ones of its own (document 0 of every pick), in
// order: a page edit. Unlike assemble_pdf, everything of the document beyond its pages stays (its
// outline, layers, named destinations, forms, metadata, and its encryption: see written_pdf). A
// page picked by none leaves the file
// altogether: what referred to it (a bookmark, a link) then refers to nothing, and its content is
// not written. None as for assemble_pdf.
std::optional<std::string> edited_pdf(std::string_view document, std::span<const PagePick> picks);

}  // namespace wendle::standin
