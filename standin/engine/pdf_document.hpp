// What the engine reads from and makes of real PDF files, through libqpdf: the page count of a
// document's bytes and the bytes of a new blank document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wendle::standin {

// The number of pages in the document's page tree; none when qpdf cannot read the bytes as a PDF
// (it repairs a damaged cross-reference table the way readers do) or finds no page.
std::optional<std::uint32_t> pdf_page_count(std::string_view bytes);

// A valid PDF of one empty A4 page. The same bytes every time: the document ID is derived from
// the content, so runs stay deterministic.
std::string blank_pdf();

}  // namespace wendle::standin
