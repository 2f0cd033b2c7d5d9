// The codes an edit writes a unit's new text in: in the font the update names when it names one
// (a character that font lacks cannot be written), else each character in the unit's own font
// when it carries it, and one it does not carry in an installed font that has it and looks like
// the unit's font (see `fallback_fonts.hpp`), so that a subset's missing glyphs can still be
// typed. A space no font at hand carries becomes a gap of a third of an em.
#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "standin/engine/editing/text_rewrite.hpp"
#include "standin/engine/reading/page_text_units.hpp"

namespace wendle::standin {

// The gap written for a space no font carries, in thousandths of an em: a word space.
inline constexpr double kSpaceGap = 333;

// `text` as pieces of codes. `fonts` holds the rewrite's font switches, the one the update names
// at `chosen` when it names one; an installed font an edit needs is added to it. The first
// character no font at hand shows when there is one.
std::expected<ShowText, char32_t> encode_edit(const TextUnit& unit, std::u32string_view text,
                                              std::vector<FontSwitch>& fonts,
                                              std::optional<std::size_t> chosen);

}  // namespace wendle::standin
