// One PDF→Word conversion: the requested pages of a revision read one at a time (so that a cancel
// stops the work within a page, and progress counts pages), then the Word package written.
//
// What it keeps: the text with its fonts, sizes, weight, slant and colour, paragraphs where lines
// flow, images it can decode (JPEG as stored, others as PNG), plain grids of rules as tables.
// What it leaves out: other drawing (shapes, shadings, curves), form fields, annotations and
// links, footnote links, bookmarks; a page that holds only such drawing cannot be converted
// without a picture of itself, which happens only when rasterising is allowed.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "standin/engine/conversion/word_document.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

struct WordConversionRequest {
  // 1-based, in output order; each within the document.
  std::vector<std::uint32_t> pages;
  WordMode mode = WordMode::preserve;
  bool allow_raster = false;
  bool require_visual = false;
  // The styles part of the imported style reference (re-flowing only).
  std::optional<std::string> reference_styles;
};

struct ConversionWarning {
  std::string code;
  // 1-based; 0 for the style reference.
  std::uint32_t page = 0;
  std::string message;
};

struct ConvertedWord {
  std::string docx;
  std::uint64_t editable_characters = 0;
  std::uint64_t known_characters = 0;
  std::uint32_t raster_pages = 0;
  std::vector<ConversionWarning> warnings;
};

struct ConversionFailure {
  // Empty for a conversion that was cancelled.
  std::string reason_code;
  std::string message;
  std::vector<std::uint32_t> pages;
};

struct ConversionHooks {
  // Called after each page with the number of pages done.
  std::function<void(std::size_t done, std::size_t total)> page_done;
  // Asked before and within each page: true stops the conversion.
  std::function<bool()> cancelled;
};

std::expected<ConvertedWord, ConversionFailure> convert_to_word(
    const KeptRevision& revision, const WordConversionRequest& request,
    const ConversionHooks& hooks);

}  // namespace wendle::standin
