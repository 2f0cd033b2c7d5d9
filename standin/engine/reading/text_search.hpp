// Text search over a page's editable units: every occurrence of the query in a unit's text,
// ignoring the case of ASCII letters, not overlapping, with the box of the characters it covers
// and the unit that holds it.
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
