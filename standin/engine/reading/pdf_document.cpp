/*
 * Counts pages by opening a reader over the bytes and handing its refusal on unchanged, and builds
 * the blank page in memory with qpdf.
 */
#include "standin/engine/reading/pdf_document.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "standin/engine/reading/document_reader.hpp"
#include "standin/engine/reading/written_pdf.hpp"

namespace wendle::standin {

std::expected<std::uint32_t, PdfRefusal> pdf_page_count(std::string_view bytes) {
  auto reader = DocumentReader::open(bytes);
  if (!reader) return std::unexpected(reader.error());
  return (*reader)->page_count();
}

std::string blank_pdf() {
  QPDF pdf;
  pdf.emptyPDF();
  // The page tree refers to its pages by reference, so the page has to be an indirect object
  // before it is added.
  QPDFObjectHandle page = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, std::string()));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
  return written_pdf(pdf);
}

}  // namespace wendle::standin
