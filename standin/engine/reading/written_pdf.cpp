#include "standin/engine/reading/written_pdf.hpp"

#include <qpdf/QPDFWriter.hh>

namespace wendle::standin {

std::string written_pdf(QPDF& pdf) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  // The writer keeps the source's encryption unless told otherwise, and refuses a deterministic ID
  // with it.
  writer.setDeterministicID(!pdf.isEncrypted());
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

}  // namespace wendle::standin
