// A document the engine has changed, written out. An unencrypted one gets a document ID derived
// from its content, so that the same change of the same bytes always gives the same bytes. An
// encrypted one keeps its encryption: its method, its permissions, its passwords and the first
// part of its ID, which its key is derived from. Its ID cannot come from its content, which is
// encrypted with it, so qpdf makes it as for any new file.
#pragma once

#include <qpdf/QPDF.hh>
#include <string>

namespace wendle::standin {

// Throws what qpdf throws.
std::string written_pdf(QPDF& pdf);

}  // namespace wendle::standin
