#include "standin/engine/pages/pdf_outline.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace wendle::standin {
namespace {

using PageNumbers = std::map<QPDFObjGen, std::uint32_t>;

// A malformed outline may loop; no real one is nested this deep.
constexpr std::size_t kDeepestOutline = 64;

void collect(std::vector<QPDFOutlineObjectHelper> entries, std::size_t depth,
             const PageNumbers& pages, OutlinePages& found) {
  if (depth >= kDeepestOutline) return;
  for (auto& entry : entries) {
    auto page = entry.getDestPage();
    if (auto number = pages.find(page.getObjGen()); page.isDictionary() && number != pages.end()) {
      if (found.size() <= depth) found.resize(depth + 1);
      found[depth].push_back(number->second);
    }
    collect(entry.getKids(), depth + 1, pages, found);
  }
}

}  // namespace

OutlinePages outline_pages(std::string_view bytes) {
  // qpdf reports unreadable input by throwing; nothing of it leaves this function.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", bytes.data(), bytes.size());
    PageNumbers pages;
    std::uint32_t number = 0;
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      pages.emplace(page.getObjectHandle().getObjGen(), ++number);
    }
    QPDFOutlineDocumentHelper outline(pdf);
    OutlinePages found;
    collect(outline.getTopLevelOutlines(), 0, pages, found);
    for (auto& level : found) {
      std::ranges::sort(level);
      level.erase(std::unique(level.begin(), level.end()), level.end());
    }
    return found;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace wendle::standin
