// What stands at the head or foot of the pages and is no part of the text read through: page
// numbers and running heads (a title or chapter name that stands again at the same end of other
// pages, a page number perhaps beside it). A re-flowed document leaves it out of its body.
#pragma once

#include <string>
#include <vector>

#include "standin/engine/conversion/page_blocks.hpp"

namespace wendle::standin {

// For each page, whether each of its blocks is running matter.
std::vector<std::vector<bool>> running_matter(const std::vector<PageBlocks>& pages);

// Whether `text` is only a page number: arabic or roman, perhaps between dashes or with its word
// ("Page 3", "第 3 页").
bool is_page_number(const std::string& text);

}  // namespace wendle::standin
