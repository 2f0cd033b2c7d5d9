// Text search over a page as a reader reads it (see `PageReading`): every occurrence of the query,
// ignoring case and compatibility forms, not overlapping, a word hyphenated at a line's end found
// with or without its hyphen. Each match names the unit that holds its first character (with the
// match's place in that unit's text) and the box of the characters it covers on that line.
#pragma once

#include <cstdint>
#include <string>

#include "kelvor/sidecar/v2/reading.pb.h"
#include "standin/engine/reading/page_text_units.hpp"

namespace wendle::standin {

// Adds the matches of `query` on page `page` to `reply` (ids "match-N", numbered on from the
// matches already there); a page without units is listed among the pages without text.
void add_page_matches(const PageTextModel& model, std::uint32_t page, const std::string& query,
                      kelvor::sidecar::v2::SearchReply& reply);

}  // namespace wendle::standin
