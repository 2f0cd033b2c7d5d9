#include "standin/engine/pages/pdf_outline.hpp"

#include <algorithm>
#include <exception>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include "standin/engine/pages/outline_destination.hpp"

namespace wendle::standin {
namespace {

// A malformed outline may loop; no real one is nested this deep.
constexpr std::size_t kDeepestOutline = 64;

void collect(std::vector<QPDFOutlineObjectHelper> entries, std::size_t depth,
             DestinationPages& pages, OutlinePages& found) {
  if (depth >= kDeepestOutline) return;
  for (auto& entry : entries) {
    if (auto page = pages.page_of_item(entry.getObjectHandle())) {
      if (found.size() <= depth) found.resize(depth + 1);
      found[depth].push_back(*page + 1);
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
    DestinationPages pages(pdf);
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
