// The reasons a reader of a revision's bytes refuses them, which the session methods answer as
// their errors.
#pragma once

namespace wendle::standin {

// Why bytes are not a document the engine opens.
enum class PdfRefusal {
  not_a_pdf,          // no PDF header near the start (an empty file among them)
  damaged,            // a PDF that qpdf cannot repair, or one without a page
  password_required,  // it needs a user password to be read
};

}  // namespace wendle::standin
