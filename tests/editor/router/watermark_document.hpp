// A two-page document that carries one watermark in each of the forms the PDF format has for it:
// page 1 a Watermark annotation, page 2 an Artifact/Watermark marked-content sequence, both
// showing "DRAFT" over a line of body text that is no watermark.
#pragma once

#include <string>

#include "tests/support/pdf_of_objects.hpp"

namespace wendle::editor::test_support {

inline std::string pdf_stream(const std::string& content) {
  return "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
}

inline std::string watermarked_pdf() {
  const std::string resources = "/Resources << /Font << /F1 8 0 R >> >>";
  return wendle::test::pdf_of_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R /Annots [7 0 R] " +
          resources + " >>",
      pdf_stream("BT /F1 12 Tf 20 150 Td (Body one) Tj ET"),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 6 0 R " + resources + " >>",
      pdf_stream("BT /F1 12 Tf 20 150 Td (Body two) Tj ET\n"
                 "/Artifact <</Type /Pagination /Subtype /Watermark>> BDC\n"
                 "BT /F1 30 Tf 40 40 Td (DRAFT) Tj ET\nEMC"),
      "<< /Type /Annot /Subtype /Watermark /Rect [10 20 190 280] /Contents (DRAFT) >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
}

}  // namespace wendle::editor::test_support
