// A font program cut down to the glyphs a document uses, by harfbuzz's subsetter, so that a
// document carries a few kilobytes of a font rather than all of it (a CJK font is many megabytes).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "standin/engine/fonts/sfnt_font.hpp"

namespace wendle::standin {

struct FontSubset {
  // The program to embed (as SfntFont::embedded_program: a TrueType sfnt, or a bare CFF font
  // program) holding the glyphs asked for, the glyphs they are drawn from, and .notdef.
  std::string program;
  // Each glyph asked for, by its id in the font, with its id in the subset. A CID-keyed CFF subset
  // keeps every glyph's CID, and a subset of named CFF glyphs keeps the glyph ids themselves.
  std::map<std::uint16_t, std::uint16_t> glyph_ids;
};

// None when harfbuzz cannot subset the program.
std::optional<FontSubset> subset_font(const SfntFont& font, const std::set<std::uint16_t>& glyphs);

}  // namespace wendle::standin
