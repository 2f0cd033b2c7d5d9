#include "standin/engine/reading/document_reader.hpp"

#include <exception>
#include <limits>
#include <qpdf/QPDFExc.hh>

namespace wendle::standin {

std::expected<std::unique_ptr<DocumentReader>, PdfRefusal> DocumentReader::open(
    std::string_view bytes, Decoding decoding) {
  // Readers look for the header within the first kilobyte: some files start with other bytes.
  if (bytes.substr(0, 1024).find("%PDF-") == std::string_view::npos) {
    return std::unexpected(PdfRefusal::not_a_pdf);
  }
  // qpdf reports unreadable input by throwing; nothing of it leaves this function.
  try {
    std::unique_ptr<DocumentReader> reader(new DocumentReader(bytes));
    if (decoding == Decoding::at_once) {
      reader->decoding_ =
          std::async(std::launch::async, [bytes] { return DecodedDocument::load(bytes); });
    }
    reader->pdf_.setSuppressWarnings(true);
    // The buffer is not copied: the bytes outlive the reader.
    reader->pdf_.processMemoryFile("document", bytes.data(), bytes.size());
    reader->pages_ = reader->pdf_.getAllPages();
    const std::size_t pages = reader->pages_.size();
    if (pages == 0 || pages > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(PdfRefusal::damaged);
    }
    return reader;
  } catch (const QPDFExc& error) {
    return std::unexpected(error.getErrorCode() == qpdf_e_password ? PdfRefusal::password_required
                                                                   : PdfRefusal::damaged);
  } catch (const std::exception&) {
    return std::unexpected(PdfRefusal::damaged);
  }
}

const DecodedDocument* DocumentReader::decoded() {
  if (!decoded_) {
    decoded_ = decoding_.valid() ? decoding_.get() : DecodedDocument::load(bytes_);
  }
  return decoded_->get();
}

}  // namespace wendle::standin
