// What the engine reads from and makes of real PDF files, through libqpdf: the page count of a
// document's bytes and the bytes of a new blank document.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "standin/engine/reading/pdf_refusal.hpp"

namespace wendle::standin {

// The number of pages in the document's page tree, or why the bytes are refused. qpdf repairs a
// damaged cross-reference table the way readers do; what it still cannot read is damaged.
std::expected<std::uint32_t, PdfRefusal> pdf_page_count(std::string_view bytes);

// A valid PDF of one empty A4 page. The same bytes every time: the document ID is derived from
// the content, so runs stay deterministic.
std::string blank_pdf();

}  // namespace wendle::standin
