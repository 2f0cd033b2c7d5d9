// A small document whose pages carry a watermark of their own declaring, for the tests of the
// watermark-removal workspace: the stand-in engine's analysis finds each mark.
#pragma once

#include <string>
#include <vector>

#include "tests/support/pdf_of_objects.hpp"

namespace wendle::ui::testing {

// A document whose pages show `texts`, each page also carrying `mark` as a watermark the document
// itself declares: marked content tagged /Artifact of subtype /Watermark.
inline std::string watermarked_pdf(const std::vector<std::string>& texts, const std::string& mark) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  std::string kids;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::size_t page = 4 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R "
        ">> >> /Contents " +
        std::to_string(page + 1) + " 0 R >>");
    const std::string content = "BT /F1 36 Tf 72 720 Td (" + texts[i] +
                                ") Tj ET\n/Artifact <</Subtype /Watermark>> BDC\n0.6 g BT /F1 72 "
                                "Tf 150 380 Td (" +
                                mark + ") Tj ET\nEMC\n";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
  }
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(texts.size()) + " >>";
  return test::pdf_of_objects(objects);
}

}  // namespace wendle::ui::testing
