// A small real PDF written by hand: one A4 page per text, each showing its text in Helvetica
// (a simple font, so the engine can find the text and its box), with a correct cross-reference
// table so that any reader takes it as it stands.
#pragma once

#include <string>
#include <vector>

#include "tests/support/pdf_of_objects.hpp"

namespace wendle::ui::testing {

inline std::string text_pdf(const std::vector<std::string>& page_texts) {
  const std::size_t pages = page_texts.size();
  // Objects: 1 catalog, 2 page tree, 3 font, then per page its page and its content stream.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  std::string kids;
  for (std::size_t i = 0; i < pages; ++i) {
    const std::size_t page = 4 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font "
        "<< /F1 3 0 R >> >> /Contents " +
        std::to_string(page + 1) + " 0 R >>");
    const std::string content = "BT /F1 36 Tf 72 720 Td (" + page_texts[i] + ") Tj ET\n" +
                                "BT /F1 18 Tf 72 660 Td (Page " + std::to_string(i + 1) + " of " +
                                std::to_string(pages) + ") Tj ET\n";
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
  }
  objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";

  return test::pdf_of_objects(objects);
}

}  // namespace wendle::ui::testing
