// Real PDF documents, written with qpdf, for the tests that hand files to the stand-in engine
// (which reads and edits them with qpdf as it would any document).
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <string>
#include <vector>

namespace wendle::editor::test_pdf {

// How an outline entry names its page, in the ways real documents do.
enum class TestDestination {
  // /Dest [page /Fit], the page object itself.
  page_object,
  // /Dest [n /Fit], the page's number counted from 0.
  page_number,
  // /Dest (name), a string named in the names tree, whose value is << /D [page /XYZ ...] >>, as
  // hyperref writes it.
  names_tree,
  // /Dest /name, a name of the catalog's /Dests dictionary, as PDF 1.1 has it.
  dests_dictionary,
  // /A << /S /GoTo /D (name) >>, an action going to a name of the names tree.
  go_to_action,
  // /A << /S /URI ... >>: a web address, no page of the document.
  web_link,
  // /Dest (name) of a name that neither table has.
  missing_name,
};

// One entry of a document's outline: its depth (1 for the top level), title and 1-based page.
struct TestBookmark {
  int level = 1;
  std::string title;
  int page = 1;
  TestDestination destination = TestDestination::page_object;
};

struct TestPdfForm {
  // Page n (1-based) is 100 * n points wide, so that a page's width tells which page of the
  // original it is; otherwise every page is 200 x 300.
  bool numbered_widths = false;
  // The page dictionaries sit in a compressed object stream, so that only a reader of the page
  // tree sees them (no "/Type /Page" text is in the file).
  bool packed_pages = false;
  // The outline, in reading order: an entry of level n + 1 is a child of the entry of level n
  // before it.
  std::vector<TestBookmark> bookmarks;
};

// Writes `bookmarks` as the outline of `pdf`, whose pages are `pages`.
inline void add_test_outline(QPDF& pdf, const std::vector<QPDFPageObjectHelper>& pages,
                             const std::vector<TestBookmark>& bookmarks) {
  auto root = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
  // The open entry of each depth: parents[0] is the root.
  std::vector<QPDFObjectHandle> parents{root};
  auto tree = QPDFNameTreeObjectHelper::newEmpty(pdf);
  auto dests = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
  int named = 0;
  for (const auto& bookmark : bookmarks) {
    parents.resize(bookmark.level);
    auto parent = parents.back();
    auto item = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    item.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(bookmark.title));
    item.replaceKey("/Parent", parent);
    auto page = pages.at(bookmark.page - 1).getObjectHandle();
    const std::string name = "dest." + std::to_string(++named);
    using enum TestDestination;
    switch (bookmark.destination) {
      case page_object:
        item.replaceKey("/Dest", QPDFObjectHandle::parse("[null /Fit]"));
        item.getKey("/Dest").setArrayItem(0, page);
        break;
      case page_number:
        item.replaceKey(
            "/Dest", QPDFObjectHandle::parse("[" + std::to_string(bookmark.page - 1) + " /Fit]"));
        break;
      case names_tree:
      case go_to_action: {
        auto value = QPDFObjectHandle::parse("<< /D [null /XYZ 72 720 null] >>");
        value.getKey("/D").setArrayItem(0, page);
        tree.insert(name, pdf.makeIndirectObject(value));
        auto target = QPDFObjectHandle::newString(name);
        if (bookmark.destination == names_tree) {
          item.replaceKey("/Dest", target);
        } else {
          auto action = QPDFObjectHandle::parse("<< /S /GoTo >>");
          action.replaceKey("/D", target);
          item.replaceKey("/A", action);
        }
        break;
      }
      case dests_dictionary: {
        auto value = QPDFObjectHandle::parse("[null /Fit]");
        value.setArrayItem(0, page);
        dests.replaceKey("/" + name, value);
        item.replaceKey("/Dest", QPDFObjectHandle::newName("/" + name));
        break;
      }
      case web_link:
        item.replaceKey("/A", QPDFObjectHandle::parse("<< /S /URI /URI (https://example.com/) >>"));
        break;
      case missing_name:
        item.replaceKey("/Dest", QPDFObjectHandle::newString("no." + name));
        break;
    }
    if (parent.hasKey("/Last")) {
      auto last = parent.getKey("/Last");
      last.replaceKey("/Next", item);
      item.replaceKey("/Prev", last);
    } else {
      parent.replaceKey("/First", item);
    }
    parent.replaceKey("/Last", item);
    for (auto& open : parents) {
      open.replaceKey("/Count",
                      QPDFObjectHandle::newInteger(
                          (open.hasKey("/Count") ? open.getKey("/Count").getIntValue() : 0) + 1));
    }
    parents.push_back(item);
  }
  pdf.getRoot().replaceKey("/Outlines", root);
  pdf.getRoot().replaceKey("/Names", QPDFObjectHandle::newDictionary());
  pdf.getRoot().getKey("/Names").replaceKey("/Dests", tree.getObjectHandle());
  pdf.getRoot().replaceKey("/Dests", dests);
}

// A document of `pages` empty pages.
inline std::string make_test_pdf(int pages, TestPdfForm form = {}) {
  QPDF pdf;
  pdf.emptyPDF();
  QPDFPageDocumentHelper helper(pdf);
  for (int n = 1; n <= pages; ++n) {
    const int width = form.numbered_widths ? 100 * n : 200;
    auto page = pdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 " + std::to_string(width) + " 300] /Resources << >> >>"));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, std::string()));
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  if (!form.bookmarks.empty()) add_test_outline(pdf, helper.getAllPages(), form.bookmarks);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  if (form.packed_pages) writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// A document of `pages` empty pages that is exactly `size` bytes long: comment lines after its
// end fill it up, as an appended comment does in any file (at most a few hundred bytes, so that
// a reader still finds the cross-reference table near the end).
inline std::string make_test_pdf_of_size(int pages, std::size_t size) {
  std::string pdf = make_test_pdf(pages);
  if (pdf.size() + 2 > size) return pdf;
  pdf += '%';
  while (pdf.size() + 1 < size) pdf += static_cast<char>('a' + pdf.size() % 26);
  return pdf + "\n";
}

// A document of one page: the page dictionary `page_dictionary` (PDF syntax) with `content` as its
// content stream.
inline std::string make_one_page_pdf(const std::string& page_dictionary,
                                     const std::string& content) {
  QPDF pdf;
  pdf.emptyPDF();
  auto page = pdf.makeIndirectObject(QPDFObjectHandle::parse(page_dictionary));
  page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(page), false);
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// A document of one 200 x 300 page whose content stream is `content`, with Helvetica as font
// /F1, so that its text objects read as text.
inline std::string make_text_pdf(const std::string& content) {
  return make_one_page_pdf(
      "<< /Type /Page /MediaBox [0 0 200 300] /Resources << /Font << /F1 << /Type /Font "
      "/Subtype /Type1 /BaseFont /Helvetica >> >> >> >>",
      content);
}

// A document of `pages` pages with two layers (optional content groups): "Base", shown by
// default, and "Notes", hidden by default. Every page draws a blue square in Base and a red one
// in Notes, each its own marked-content section, so that each page has one member per layer.
inline std::string make_layered_pdf(int pages) {
  QPDF pdf;
  pdf.emptyPDF();
  auto base = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (Base) >>"));
  auto notes = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (Notes) >>"));
  auto properties = QPDFObjectHandle::parse("<< /D << /BaseState /ON >> >>");
  properties.replaceKey("/OCGs", QPDFObjectHandle::newArray({base, notes}));
  properties.getKey("/D").replaceKey("/Order", QPDFObjectHandle::newArray({base, notes}));
  properties.getKey("/D").replaceKey("/OFF", QPDFObjectHandle::newArray({notes}));
  pdf.getRoot().replaceKey("/OCProperties", properties);
  QPDFPageDocumentHelper helper(pdf);
  for (int n = 1; n <= pages; ++n) {
    auto page = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] /Resources << >> >>"));
    auto layers = QPDFObjectHandle::newDictionary();
    layers.replaceKey("/L1", base);
    layers.replaceKey("/L2", notes);
    page.getKey("/Resources").replaceKey("/Properties", layers);
    page.replaceKey("/Contents",
                    QPDFObjectHandle::newStream(&pdf,
                                                "/OC /L1 BDC 0 0 1 rg 20 20 60 60 re f EMC\n"
                                                "/OC /L2 BDC 1 0 0 rg 100 100 60 60 re f EMC\n"));
    helper.addPage(QPDFPageObjectHelper(page), false);
  }
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

}  // namespace wendle::editor::test_pdf
