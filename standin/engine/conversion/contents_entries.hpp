// A table of contents as a re-flowed document writes it: each entry one paragraph of its title,
// a tab and the page number it lists, which the paragraph's tab stop sets at the text's right
// edge after a dotted leader, indented as far as the PDF's entry is (a section under its chapter).
// On the PDF's page an entry is a row of pieces that poppler reads apart (the section numbers of a
// column before their titles, the page number after its leader); the rows are found from where the
// lines stand: three rows or more on a page whose text ends in a page number, after a leader of
// dots or a wide gap, at one right edge; a title too long for its line starts on the row above.
#pragma once

#include "standin/engine/conversion/page_blocks.hpp"

namespace wendle::standin {

// `page` with the lines of its table of contents' rows, if it has one, taken out of their blocks
// and put together as one block a row (its `listed_page` set), in the place of the first block
// they come from, top to bottom. No row takes the lines of the blocks `running_titles` marks (by
// index): a running head's title with the page number beside it reads like an entry.
void gather_contents_entries(PageBlocks& page, const std::vector<bool>& running_titles);

}  // namespace wendle::standin
