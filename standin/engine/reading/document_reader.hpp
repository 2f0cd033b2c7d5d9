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
  // How much of the page tree is read on open: all of it, or only the path to page 1 and the page
  // count the tree's root states, the rest when another page is first asked for (or
  // read_page_tree is called). A long document's tree takes qpdf as long to read as everything
  // else about its first page; a tree that does not add up on the way to page 1, or a file qpdf
  // had to mend, is read whole at once all the same, since only the whole tree tells its pages.
  enum class PageTree { whole, first_page };

  // The reader of `bytes`, or why they are no document the engine opens.
  static std::expected<std::unique_ptr<DocumentReader>, PdfRefusal> open(
      std::string_view bytes, Decoding decoding = Decoding::on_first_use,
      PageTree tree = PageTree::whole);

  // The pages of the tree as qpdf reads it once it has been read whole, the count its root states
  // until then.
  std::uint32_t page_count() const;
  // Page `index` of the document's page tree, the tree read whole first for any page but the
  // first; none past the tree's end (or when the tree cannot be read whole).
  std::optional<QPDFObjectHandle> page(std::uint32_t index);
  // Reads the whole page tree now when it has not been read yet.
  void read_page_tree();
  bool page_tree_read() const { return tree_read_; }
  // Whether the document's catalog names optional content (/OCProperties), which any layer needs.
  bool names_optional_content() const { return names_optional_content_; }
  // poppler's reading of the document, opened on the first call; none when poppler cannot read
  // it.
  const DecodedDocument* decoded();
  DocumentFonts& fonts() { return fonts_; }

 private:
  explicit DocumentReader(std::string_view bytes) : bytes_(bytes) {}

  // Reads the whole tree; false when qpdf cannot. qpdf reports that by throwing.
  bool read_all_pages();

  std::string_view bytes_;
  QPDF pdf_;
  std::vector<QPDFObjectHandle> pages_;
  // Before the whole tree is read: page 1, and the count the tree's root states.
  std::optional<QPDFObjectHandle> first_page_;
  std::uint32_t stated_count_ = 0;
  bool tree_read_ = false;
  bool names_optional_content_ = false;
  std::optional<std::unique_ptr<DecodedDocument>> decoded_;
  DocumentFonts fonts_;
  // poppler's reading while it is opened at once; declared last, so that it ends (its destructor
  // waits for it) before anything else of the reader goes.
  std::future<std::unique_ptr<DecodedDocument>> decoding_;
};

}  // namespace wendle::standin
