/*
 * Walks from the catalog's /Pages node down a single branch, passing over whole subtrees by their
 * stated /Count; a node that does not fit ends the walk with none.
 */
#include "standin/engine/reading/page_by_counts.hpp"

#include <limits>

namespace wendle::standin {

std::optional<QPDFObjectHandle> page_by_counts(QPDF& pdf, std::uint32_t index) {
  // Bounds the descent, so that a tree whose nodes lead back to themselves still ends.
  constexpr int kDeepest = 64;
  QPDFObjectHandle node = pdf.getRoot().getKey("/Pages");
  for (int depth = 0; depth < kDeepest && node.isDictionary(); ++depth) {
    if (node.getKey("/Type").isNameAndEquals("/Page")) {
      // A leaf chosen from /Kids always has index 0 left, since it holds one page.
      if (index == 0) return node;
      return std::nullopt;
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray()) return std::nullopt;
    std::optional<QPDFObjectHandle> next;
    for (int i = 0; i < kids.getArrayNItems() && !next; ++i) {
      QPDFObjectHandle kid = kids.getArrayItem(i);
      if (!kid.isDictionary()) return std::nullopt;
      const bool leaf = kid.getKey("/Type").isNameAndEquals("/Page");
      QPDFObjectHandle count = kid.getKey("/Count");
      if (!leaf && !(count.isInteger() && count.getIntValue() > 0)) return std::nullopt;
      const auto holds = leaf ? std::uint32_t{1} : static_cast<std::uint32_t>(count.getIntValue());
      if (index < holds) {
        next = kid;
      } else {
        // The index becomes relative to the kids still ahead: index 5 over kids of 3 and 4 pages
        // passes the first and enters the second as index 2.
        index -= holds;
      }
    }
    if (!next) return std::nullopt;
    node = *next;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> stated_page_count(QPDF& pdf) {
  QPDFObjectHandle count = pdf.getRoot().getKey("/Pages").getKey("/Count");
  if (!count.isInteger()) return std::nullopt;
  const long long stated = count.getIntValue();
  if (stated < 1 || stated > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(stated);
}

}  // namespace wendle::standin
