// A document the engine has changed, written out: with a document ID derived from its content, so
// that the same change of the same bytes always gives the same bytes.
#pragma once

#include <qpdf/QPDF.hh>
#include <string>

namespace wendle::standin {

// Throws what qpdf throws.
std::string written_pdf(QPDF& pdf);

}  // namespace wendle::standin
