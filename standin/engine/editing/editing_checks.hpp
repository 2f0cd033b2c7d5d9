// The editing service's reads, which change nothing and keep no receipt: Preflight lays a text
// out by a fixed measure, CheckSource and CheckSources name the characters of an update's new text
// that its unit's font does not carry (every other update is ready), InspectUnicode
// answers a source's character codes. Each reads a revision the session keeps (refusals as the
// reading methods).
//
// The measure: every character advances half the font size; lines break at "\n"; each line is
// the font size times the line height (1.2 unless given) tall. The text fits when its widest line
// and its lines' height fit the box; otherwise the suggested size is the largest multiple of
// 0.5 pt at which it would fit (null when none does) and the reason code "text_overflow".
#pragma once

#include <memory>

#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// The largest batch CheckSources takes.
inline constexpr int kMaxCheckedOperations = 16;

void add_editing_checks(MethodTable& table, std::shared_ptr<const SessionStore> sessions);

}  // namespace wendle::standin
