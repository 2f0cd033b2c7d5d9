// A font of the library put into a document so that text can be written in it: a composite font
// (Type0, Identity-H, its codes the glyph ids) over the whole embedded program, with the widths
// and the ToUnicode map of the glyphs written in it so far. A document holds one such font per
// library font: a later edit in the same font takes the one already there and adds its glyphs.
#pragma once

#include <cstdint>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>

#include "standin/engine/sfnt_font.hpp"

namespace wendle::standin {

// The glyphs an edit writes, each with the characters it stands for.
using GlyphCharacters = std::map<std::uint16_t, std::u32string>;

// Puts the font of `asset_id` (read as `font`) into `pdf` covering `used`, and names it in the
// font resources of `page`; gives that name (without the slash). Throws what qpdf throws.
std::string place_library_font(QPDF& pdf, QPDFPageObjectHelper& page, const std::string& asset_id,
                               const SfntFont& font, const GlyphCharacters& used);

}  // namespace wendle::standin
