#include "standin/engine/pages/pdf_pages.hpp"

#include <exception>
#include <map>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <utility>
#include <vector>

#include "standin/engine/reading/written_pdf.hpp"

namespace wendle::standin {
namespace {

// A new empty page in `out` with the media box and turn of `model`.
QPDFObjectHandle blank_page_like(QPDF& out, QPDFPageObjectHelper& model) {
  auto page = QPDFObjectHandle::newDictionary();
  page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  const auto box = model.getMediaBox().getArrayAsRectangle();
  page.replaceKey("/MediaBox", QPDFObjectHandle::newFromRectangle(box));
  auto rotate = model.getAttribute("/Rotate", false);
  if (rotate.isInteger())
    page.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate.getIntValue()));
  page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&out, std::string()));
  return out.makeIndirectObject(page);
}

// `out` written with the encryption of the first of `sources` that is encrypted: pages taken out
// of a protected file stay as protected as it was, with its method, permissions and passwords,
// whatever file they are put together with. Without one it is written as any changed document.
std::string protected_as_sources(QPDF& out, std::span<const std::unique_ptr<QPDF>> sources) {
  for (const auto& source : sources) {
    if (!source->isEncrypted()) continue;
    QPDFWriter writer(out);
    writer.setOutputMemory();
    // The source's passwords and its key come with its ID's first part; the second is new.
    writer.copyEncryptionParameters(*source);
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  }
  return written_pdf(out);
}

}  // namespace

std::optional<std::string> assemble_pdf(std::span<const std::string_view> documents,
                                        std::span<const PagePick> picks) {
  // qpdf reports unreadable input by throwing; nothing of it leaves this function.
  try {
    // The sources must stay open until the output is written: copied pages keep reading their
    // streams from them.
    std::vector<std::unique_ptr<QPDF>> sources;
    std::vector<std::vector<QPDFPageObjectHelper>> source_pages;
    for (std::string_view bytes : documents) {
      auto& pdf = *sources.emplace_back(std::make_unique<QPDF>());
      pdf.setSuppressWarnings(true);
      pdf.processMemoryFile("document", bytes.data(), bytes.size());
      QPDFPageDocumentHelper helper(pdf);
      // A copied page leaves its page tree behind, so what it inherits must be on the page.
      helper.pushInheritedAttributesToPage();
      source_pages.push_back(helper.getAllPages());
    }

    QPDF out;
    out.emptyPDF();
    QPDFPageDocumentHelper out_pages(out);
    // The first copy of each source page; a page picked again is a copy of that copy, since a page
    // object may stand in a page tree only once.
    std::map<std::pair<std::size_t, std::uint32_t>, QPDFObjectHandle> copied;
    for (const PagePick& pick : picks) {
      if (pick.document >= source_pages.size() ||
          pick.index >= source_pages[pick.document].size()) {
        return std::nullopt;
      }
      if (pick.blank) {
        out_pages.addPage(
            QPDFPageObjectHelper(blank_page_like(out, source_pages[pick.document][pick.index])),
            false);
        continue;
      }
      auto key = std::make_pair(pick.document, pick.index);
      if (auto earlier = copied.find(key); earlier != copied.end()) {
        out_pages.addPage(QPDFPageObjectHelper(earlier->second).shallowCopyPage(), false);
      } else {
        out_pages.addPage(source_pages[pick.document][pick.index], false);
        copied.emplace(key, out.getAllPages().back());
      }
      if (pick.rotate != 0) {
        QPDFPageObjectHelper(out.getAllPages().back()).rotatePage(pick.rotate, true);
      }
    }

    return protected_as_sources(out, sources);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> edited_pdf(std::string_view document, std::span<const PagePick> picks) {
  // qpdf reports unreadable input by throwing; nothing of it leaves this function.
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("document", document.data(), document.size());
    QPDFPageDocumentHelper helper(pdf);
    helper.pushInheritedAttributesToPage();
    std::vector<QPDFPageObjectHelper> pages = helper.getAllPages();

    // The new page list: a page picked again is a copy of it, since a page object may stand in a
    // page tree only once.
    std::vector<QPDFObjectHandle> picked;
    std::vector<bool> kept(pages.size(), false);
    for (const PagePick& pick : picks) {
      if (pick.document != 0 || pick.index >= pages.size()) return std::nullopt;
      QPDFPageObjectHelper& page = pages[pick.index];
      if (pick.blank) {
        picked.push_back(blank_page_like(pdf, page));
      } else if (kept[pick.index]) {
        picked.push_back(page.shallowCopyPage().getObjectHandle());
      } else {
        picked.push_back(page.getObjectHandle());
        kept[pick.index] = true;
      }
    }
    for (auto& page : pages) helper.removePage(page);
    for (std::size_t i = 0; i < picks.size(); ++i) {
      helper.addPage(QPDFPageObjectHelper(picked[i]), false);
      if (picks[i].rotate != 0) QPDFPageObjectHelper(picked[i]).rotatePage(picks[i].rotate, true);
    }
    // A page no pick kept becomes nothing, so that no reference to it writes it out again.
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (!kept[i])
        pdf.replaceObject(pages[i].getObjectHandle().getObjGen(), QPDFObjectHandle::newNull());
    return written_pdf(pdf);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace wendle::standin
