// One reader of a revision's bytes: the document's structure as libqpdf reads it (opened at
// once: it decides whether the bytes are a document at all), its text as poppler decodes it
// (opened on first use, since it takes about as long again), and its fonts as the engine reads
// them. A reader serves one thread at a time; the bytes must outlive it.
#pragma once

#include <cstdint>
#include <expected>
#include <future>
#include <memory>
#include <optional>
#include <qpdf/QPDF.hh>
#include <string_view>
#include <vector>

#include "standin/engine/fonts/document_fonts.hpp"
#include "standin/engine/reading/decoded_page_text.hpp"
#include "standin/engine/reading/pdf_refusal.hpp"

namespace wendle::standin {

class DocumentReader {
 public:
  // When poppler's reading of the document is opened: on first use, or at once, on a thread of
  // its own beside qpdf's (it takes about as long, and the reader is then ready the sooner).
  enum class Decoding { on_first_use, at_once };

  // The reader of `bytes`, or why they are no document the engine opens.
  static std::expected<std::unique_ptr<DocumentReader>, PdfRefusal> open(
      std::string_view bytes, Decoding decoding = Decoding::on_first_use);

  std::uint32_t page_count() const { return static_cast<std::uint32_t>(pages_.size()); }
  // Page `index` (below page_count()) of the document's page tree.
  QPDFObjectHandle page(std::uint32_t index) const { return pages_[index]; }
  // poppler's reading of the document, opened on the first call; none when poppler cannot read
  // it.
  const DecodedDocument* decoded();
  DocumentFonts& fonts() { return fonts_; }

 private:
  explicit DocumentReader(std::string_view bytes) : bytes_(bytes) {}

  std::string_view bytes_;
  QPDF pdf_;
  std::vector<QPDFObjectHandle> pages_;
  std::optional<std::unique_ptr<DecodedDocument>> decoded_;
  DocumentFonts fonts_;
  // poppler's reading while it is opened at once; declared last, so that it ends (its destructor
  // waits for it) before anything else of the reader goes.
  std::future<std::unique_ptr<DecodedDocument>> decoding_;
};

}  // namespace wendle::standin
