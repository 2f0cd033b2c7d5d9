#include "standin/engine/reading/document_reader.hpp"

#include <exception>
#include <limits>
#include <qpdf/QPDFExc.hh>

#include "standin/engine/reading/page_by_counts.hpp"

namespace wendle::standin {

std::expected<std::unique_ptr<DocumentReader>, PdfRefusal> DocumentReader::open(
    std::string_view bytes, Decoding decoding, PageTree tree) {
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
    QPDF& pdf = reader->pdf_;
    pdf.setSuppressWarnings(true);
    // The buffer is not copied: the bytes outlive the reader.
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    reader->names_optional_content_ = pdf.getRoot().hasKey("/OCProperties");
    // What qpdf mended on the way (a cross-reference table rebuilt) may have left the tree's own
    // counts wrong as well.
    if (tree == PageTree::first_page && !pdf.anyWarnings()) {
      const auto stated = stated_page_count(pdf);
      auto first = stated ? page_by_counts(pdf, 0) : std::nullopt;
      if (first) {
        reader->first_page_ = std::move(first);
        reader->stated_count_ = *stated;
        return reader;
      }
    }
    reader->pages_ = pdf.getAllPages();
    reader->tree_read_ = true;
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

std::uint32_t DocumentReader::page_count() const {
  return tree_read_ && !pages_.empty() ? static_cast<std::uint32_t>(pages_.size()) : stated_count_;
}

std::optional<QPDFObjectHandle> DocumentReader::page(std::uint32_t index) {
  if (!tree_read_ && index == 0 && first_page_) return first_page_;
  read_page_tree();
  if (index >= pages_.size()) return std::nullopt;
  return pages_[index];
}

void DocumentReader::read_page_tree() {
  if (tree_read_) return;
  tree_read_ = true;
  if (!read_all_pages()) pages_.clear();
}

bool DocumentReader::read_all_pages() {
  try {
    pages_ = pdf_.getAllPages();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

const DecodedDocument* DocumentReader::decoded() {
  if (!decoded_) {
    decoded_ = decoding_.valid() ? decoding_.get() : DecodedDocument::load(bytes_);
  }
  return decoded_->get();
}

}  // namespace wendle::standin
