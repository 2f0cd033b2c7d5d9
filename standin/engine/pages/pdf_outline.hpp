// The outline (bookmarks) of a PDF as the page service splits by it: for each depth of the
// outline tree, the pages its entries lead to.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace wendle::standin {

// Element d (0-based) holds the 1-based pages that the outline entries at depth d + 1 go to,
// ascending and each once; entries that lead to no page of the document are left out (a depth
// whose entries all lead nowhere is empty). Empty for a document without an outline or one qpdf
// cannot read.
using OutlinePages = std::vector<std::vector<std::uint32_t>>;

OutlinePages outline_pages(std::string_view pdf);

}  // namespace wendle::standin
