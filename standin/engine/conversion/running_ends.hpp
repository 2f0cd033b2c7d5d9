// What a re-flowed document's header and footer carry in place of the running matter its body
// leaves out: the PDF's pages are not its pages, so their numbers become the document's own (a
// page number field) where the PDF numbers half its pages or more at that end, and a running
// head becomes the header's text only where it is the same on half the pages or more and on
// three in four of those with a head (a book's title, a journal's issue); a head that changes
// with the chapter would be wrong on many of the document's pages, and is left out.
#pragma once

#include <optional>
#include <vector>

#include "standin/engine/conversion/page_blocks.hpp"

namespace wendle::standin {

struct RunningEnd {
  // The text that stands there on most pages, its page number left out; empty for none.
  std::vector<TextRun> title;
  // The pages are numbered at this end.
  bool numbered = false;
  // The title, or the number alone, stands in the middle of the page's width.
  bool centred = false;
};

struct RunningEnds {
  std::optional<RunningEnd> head;
  std::optional<RunningEnd> foot;
};

// `running` tells, for each page, which of its blocks are running matter (running_matter).
RunningEnds running_ends(const std::vector<PageBlocks>& pages,
                         const std::vector<std::vector<bool>>& running);

}  // namespace wendle::standin
