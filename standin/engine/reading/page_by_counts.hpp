// Finding one page of a document without reading its whole page tree: a long document's tree
// holds thousands of page objects, most of them packed in object streams that qpdf has to unpack
// to read any one of them, which takes it tens of milliseconds for a few hundred pages.
#pragma once

#include <cstdint>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

namespace wendle::standin {

// Page `index` (0-based) of the page tree, found by the /Count of each node down to it; none when
// the tree does not add up along the way (then only the whole tree, as qpdf mends it, can tell).
std::optional<QPDFObjectHandle> page_by_counts(QPDF& pdf, std::uint32_t index);

// The page count the tree's root states in its /Count; none when it states none that a document
// can have.
std::optional<std::uint32_t> stated_page_count(QPDF& pdf);

}  // namespace wendle::standin
