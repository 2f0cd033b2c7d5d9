// A font put into a document so that text can be written in it: a composite font (Type0,
// Identity-H, its codes those SfntFont::code gives) over an embedded subset of the program that
// holds the glyphs written in it so far, with their widths and a ToUnicode map, so that the text
// reads back and can be searched. A document holds one such font per font asset: a later edit in
// the same font takes the one already there and adds its glyphs, its codes unchanged (a TrueType
// subset is reached through a CIDToGIDMap, a CID-keyed CFF one through the CIDs it keeps).
#pragma once

#include <cstdint>
#include <map>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <string>

#include "standin/engine/fonts/sfnt_font.hpp"

namespace wendle::standin {

// The glyphs an edit writes, each with the characters it stands for.
using GlyphCharacters = std::map<std::uint16_t, std::u32string>;

// Puts the font of `asset_id` (read as `font`) into `pdf` covering `used`; gives its dictionary,
// an indirect object. Throws what qpdf throws.
QPDFObjectHandle library_font(QPDF& pdf, const std::string& asset_id, const SfntFont& font,
                              const GlyphCharacters& used);

// Names `font` in the font resources of `page`: the name it already has there, else a new one;
// gives it without the slash. Throws what qpdf throws.
std::string font_resource_name(QPDFPageObjectHelper& page, QPDFObjectHandle font);

// library_font, named in the font resources of `page`; gives that name (without the slash).
std::string place_library_font(QPDF& pdf, QPDFPageObjectHelper& page, const std::string& asset_id,
                               const SfntFont& font, const GlyphCharacters& used);

}  // namespace wendle::standin
