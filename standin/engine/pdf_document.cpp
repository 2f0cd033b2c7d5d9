#include "standin/engine/pdf_document.hpp"

#include <exception>
#include <limits>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace wendle::standin {

std::expected<std::uint32_t, PdfRefusal> pdf_page_count(std::string_view bytes) {
  // Readers look for the header within the first kilobyte: some files start with other bytes.
  if (bytes.substr(0, 1024).find("%PDF-") == std::string_view::npos) {
    return std::unexpected(PdfRefusal::not_a_pdf);
  }
  // qpdf reports unreadable input by throwing; nothing of it leaves this function.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    // The buffer is not copied: `bytes` outlives `pdf`.
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    std::size_t pages = pdf.getAllPages().size();
    if (pages == 0 || pages > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(PdfRefusal::damaged);
    }
    return static_cast<std::uint32_t>(pages);
  } catch (const QPDFExc& error) {
    return std::unexpected(error.getErrorCode() == qpdf_e_password ? PdfRefusal::password_required
                                                                   : PdfRefusal::damaged);
  } catch (const std::exception&) {
    return std::unexpected(PdfRefusal::damaged);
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
