// A font of a page's resources as the engine places and writes text in it: a simple font (Type1,
// MMType1 or TrueType, one byte a code), a Type3 font (one byte a code, its glyphs' widths and
// height in its own glyph space turned into text space by its font matrix), or a composite font
// of horizontal writing (Type0 with Identity-H, a predefined CMap such as UniGB-UCS2-H or
// GBK-EUC-H, or an embedded CMap: one to four bytes a code, as the CMap's codespace says). Fonts
// of vertical writing are not read: their text gives no unit.
//
// What a code means when a page is read is poppler's business (see `decoded_page_text.hpp`); this
// type holds what placing, inspecting and writing need: each code's advance, the font's height,
// what each code stands for, and the reverse of that, so that an edit is written in codes that
// read back as the text. The meaning is the one readers take: the font's ToUnicode map for the
// codes it maps, else its encoding (a named base encoding, an encoding dictionary's
// /Differences, or the embedded program's own encoding, read with FreeType), glyph names read by
// the Adobe Glyph List, or for a composite font its CMap and the character collection's CIDs as
// poppler's data has them. A font writes only the characters it carries: an embedded Type 1 or
// CFF program the glyphs it holds, a Type3 font its glyph procedures, another subset the glyphs
// its descriptor's /CharSet (or a composite font's /CIDSet) names or the codes its ToUnicode map
// or widths give. A ligature's code also writes the letters it joins.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <string_view>
#include <vector>

#include "standin/engine/fonts/cid_cmap.hpp"
#include "standin/engine/fonts/font_look.hpp"
#include "standin/engine/fonts/to_unicode_map.hpp"
#include "standin/engine/fonts/web_font_program.hpp"

namespace wendle::standin {

class PopplerData;

class PageFont {
 public:
  // The font of the resource dictionary `font`; none when it is not one the engine places.
  // `data` serves the predefined CMaps and collections a composite font names.
  static std::shared_ptr<const PageFont> read(QPDFObjectHandle font, PopplerData& data);

  // The base font's name without a subset prefix.
  const std::string& name() const { return name_; }
  // Serif or sans, regular or bold, as its descriptor and its name say.
  const FontLook& look() const { return look_; }
  // The embedded program's stream when it is one a web view loads as a font of its own (TrueType,
  // or OpenType); none for Type 1 and bare CFF programs and fonts that embed none.
  const std::optional<FontProgramRef>& web_program() const { return web_program_; }
  // The code that starts at `at` of `codes` (which holds at least one byte from there).
  FontCode code_at(std::string_view codes, std::size_t at) const;
  // The advance of `code` in thousandths of an em of text space.
  double width(FontCode code) const;
  // Ascent and descent in thousandths of an em (the descent below zero).
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }

  // What `code` stands for; empty when the font does not say.
  std::u32string characters_of(FontCode code) const;
  // The bytes of the code that draws `character`; none when the font does not carry it.
  std::optional<std::string> code_of(char32_t character) const;
  // The code that draws the most characters of `text` from `at` on (a ligature's glyph draws
  // several), with how many it draws; none when no code draws the character at `at`.
  struct TextCode {
    std::string bytes;
    std::size_t length = 0;
  };
  std::optional<TextCode> code_at(std::u32string_view text, std::size_t at) const;

 private:
  // Reads a composite font (false when it is not one the engine places) or a simple one.
  bool read_composite(QPDFObjectHandle font, const std::optional<ToUnicodeMap>& to_unicode,
                      bool subset, PopplerData& data);
  void read_simple(QPDFObjectHandle font, const std::optional<ToUnicodeMap>& to_unicode,
                   bool subset, bool type3);
  // The bytes of `code` as the font's strings hold it.
  std::string bytes_of(std::uint32_t code) const;
  // Writes `characters` with `bytes` from now on, unless a code already writes them.
  void add_code(const std::u32string& characters, const std::string& bytes);

  std::string name_;
  FontLook look_;
  std::optional<FontProgramRef> web_program_;
  // Composite fonts: the encoding CMap; simple fonts have none.
  std::shared_ptr<const CidCMap> cmap_;
  std::uint32_t first_char_ = 0;
  std::vector<double> widths_;
  // Widths by code (simple fonts) or by CID (composite fonts), and the default.
  std::map<std::uint32_t, double> code_widths_;
  double default_width_ = 500;
  // Thousandths of an em of text space per unit of the font's widths: 1, but for a Type3 font
  // its font matrix's horizontal scale times 1000.
  double width_scale_ = 1;
  double ascent_ = 800;
  double descent_ = -200;
  std::map<std::uint32_t, std::u32string> characters_;
  // The code of each text a code draws (a character, or the several a ligature draws).
  std::map<std::u32string, std::string, std::less<>> codes_;
  std::size_t longest_ = 1;
  // Composite fonts without a ToUnicode map: the character of each CID of the font's collection.
  std::shared_ptr<const std::vector<char32_t>> cid_characters_;
};

}  // namespace wendle::standin
