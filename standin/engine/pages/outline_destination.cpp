#include "standin/engine/pages/outline_destination.hpp"

#include <exception>
#include <qpdf/QPDFPageDocumentHelper.hh>

namespace wendle::standin {
namespace {

// A named destination may name another; real documents never chain more than once or twice,
// and a malformed one may loop.
constexpr int kDeepestChain = 8;

}  // namespace

DestinationPages::DestinationPages(QPDF& pdf) {
  for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    pages_.emplace(page.getObjectHandle().getObjGen(), page_count_++);
  }
  auto root = pdf.getRoot();
  dests_dictionary_ = root.getKey("/Dests");
  auto names = root.getKey("/Names");
  if (names.isDictionary() && names.getKey("/Dests").isDictionary()) {
    names_tree_ = std::make_unique<QPDFNameTreeObjectHelper>(names.getKey("/Dests"), pdf);
  }
}

std::optional<std::uint32_t> DestinationPages::page_of_item(QPDFObjectHandle item) {
  if (!item.isDictionary()) return std::nullopt;
  auto destination = item.getKey("/Dest");
  if (destination.isNull()) {
    auto action = item.getKey("/A");
    if (!action.isDictionary() || !action.getKey("/S").isNameAndEquals("/GoTo")) {
      return std::nullopt;
    }
    destination = action.getKey("/D");
  }
  return page_of(destination);
}

std::optional<std::uint32_t> DestinationPages::page_of(QPDFObjectHandle destination) {
  // One damaged table or entry leaves the others readable: qpdf reports it by throwing.
  try {
    return resolve(destination, 0);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::uint32_t> DestinationPages::resolve(QPDFObjectHandle destination, int depth) {
  if (depth > kDeepestChain) return std::nullopt;
  if (destination.isName()) {
    return resolve(named(destination.getName().substr(1)), depth + 1);
  }
  if (destination.isString()) return resolve(named(destination.getUTF8Value()), depth + 1);
  if (destination.isDictionary()) return resolve(destination.getKey("/D"), depth + 1);
  if (!destination.isArray() || destination.getArrayNItems() == 0) return std::nullopt;
  auto page = destination.getArrayItem(0);
  if (page.isInteger()) {
    const long long index = page.getIntValue();
    if (index < 0 || index >= page_count_) return std::nullopt;
    return static_cast<std::uint32_t>(index);
  }
  if (auto found = pages_.find(page.getObjGen()); page.isDictionary() && found != pages_.end()) {
    return found->second;
  }
  return std::nullopt;
}

// A name or a string may stand in either table: readers look in both.
QPDFObjectHandle DestinationPages::named(const std::string& name) {
  if (names_tree_) {
    QPDFObjectHandle found;
    if (names_tree_->findObject(name, found)) return found;
  }
  if (dests_dictionary_.isDictionary()) return dests_dictionary_.getKey("/" + name);
  return QPDFObjectHandle::newNull();
}

}  // namespace wendle::standin
