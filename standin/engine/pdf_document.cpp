#include "standin/engine/pdf_document.hpp"

#include <exception>
#include <limits>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace wendle::standin {

std::optional<std::uint32_t> pdf_page_count(std::string_view bytes) {
  // qpdf reports unreadable input by throwing; nothing of it leaves this function.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // The buffer is not copied: `bytes` outlives `pdf`.
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    std::size_t pages = pdf.getAllPages().size();
    if (pages == 0 || pages > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(pages);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string blank_pdf() {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFObjectHandle page = pdf.makeIndirectObject(
      QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] /Resources << >> >>"));
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, std::string()));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.setDeterministicID(true);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

}  // namespace wendle::standin
