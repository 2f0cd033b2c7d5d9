#include "long_pdf.hpp"

#include <cstdio>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

namespace wendle::ui::testing {

namespace {

// Draws the mark over the page's content, which is wrapped in a saved graphics state so that
// whatever it leaves set does not move or colour the mark.
void mark_page(QPDF& pdf, QPDFPageObjectHelper page) {
  const auto box = page.getMediaBox().getArrayAsRectangle();
  const double left = box.llx + 72;
  const double bottom = box.ury - 72 - 96;
  char mark[128];
  // Pure magenta: kMarkRed, kMarkGreen, kMarkBlue.
  std::snprintf(mark, sizeof(mark), "Q\nq 1 0 1 rg %.2f %.2f 240 96 re f Q\n", left, bottom);
  page.addPageContents(pdf.newStream("q\n"), true);
  page.addPageContents(pdf.newStream(std::string(mark)), false);
}

}  // namespace

base::Result<> write_long_pdf(const std::filesystem::path& source, int pages,
                              const std::filesystem::path& out, bool mark) {
  if (pages < 1) return base::fail("invalid_page_count", std::to_string(pages));
  try {
    QPDF pdf;
    pdf.processFile(source.c_str());
    QPDFPageDocumentHelper book(pdf);
    std::vector<QPDFPageObjectHelper> chapter = book.getAllPages();
    if (chapter.empty()) return base::fail("empty_source", source.string());
    const auto have = static_cast<int>(chapter.size());
    for (int i = have; i < pages; ++i)
      book.addPage(chapter[static_cast<std::size_t>(i % have)].shallowCopyPage(), false);
    for (int i = have - 1; i >= pages; --i) book.removePage(chapter[static_cast<std::size_t>(i)]);
    if (mark) mark_page(pdf, chapter.front());
    QPDFWriter writer(pdf, out.c_str());
    writer.write();
  } catch (const std::exception& error) {
    return base::fail("pdf_not_written", error.what());
  }
  return {};
}

}  // namespace wendle::ui::testing
