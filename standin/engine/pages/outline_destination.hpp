// Where a link of a document leads, resolved as a reader resolves it: an outline entry's /Dest,
// else its GoTo action's /D; a destination named by a name or a string, looked up in the names
// tree (/Names /Dests) and in the older /Dests dictionary of the catalog; a named destination
// that is a dictionary, through its /D; and an explicit destination array, whose first item is
// the page (a reference to the page object, or, as some writers put it, the page's number
// counted from 0).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace wendle::standin {

class DestinationPages {
 public:
  // Reads `pdf`'s page tree and its destination tables; `pdf` outlives this.
  explicit DestinationPages(QPDF& pdf);

  // The page (0-based) the outline entry (or link annotation) `item` leads to; none when it leads
  // to no page of this document (another document, a web address, a destination that is not
  // there).
  std::optional<std::uint32_t> page_of_item(QPDFObjectHandle item);

  // The page (0-based) destination `destination` leads to.
  std::optional<std::uint32_t> page_of(QPDFObjectHandle destination);

 private:
  std::optional<std::uint32_t> resolve(QPDFObjectHandle destination, int depth);
  QPDFObjectHandle named(const std::string& name);

  std::map<QPDFObjGen, std::uint32_t> pages_;
  std::uint32_t page_count_ = 0;
  QPDFObjectHandle dests_dictionary_;
  std::unique_ptr<QPDFNameTreeObjectHelper> names_tree_;
};

}  // namespace wendle::standin
