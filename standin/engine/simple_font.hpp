// A font of a page's resources that the engine can read and write text in: a simple font
// (Type1, MMType1 or TrueType, one byte a character) whose codes decode to Unicode through a
// known base encoding and its /Differences. Type0 (CID) and Type3 fonts, and the symbol fonts,
// are not read: their text gives no editable unit.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <string_view>
#include <vector>

#include "standin/engine/simple_font_encoding.hpp"

namespace wendle::standin {

class SimpleFont {
 public:
  // The font of the resource dictionary `font`; none when it is not a font the engine reads.
  static std::optional<SimpleFont> read(QPDFObjectHandle font);

  // The base font's name without a subset prefix.
  const std::string& name() const { return name_; }
  // The character of `code`; 0 when the encoding leaves it undefined.
  char32_t character(std::uint8_t code) const { return codes_[code]; }
  // The advance of `code` in thousandths of an em: the font's /Widths, else its /MissingWidth,
  // else the standard font's width, else half an em.
  double width(std::uint8_t code) const;
  // Ascent and descent in thousandths of an em (the descent below zero).
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }

  // The codes that show `text` (UTF-8) in this font; the first character it cannot show when
  // there is one.
  std::expected<std::string, char32_t> encode(std::string_view text) const;

 private:
  std::string name_;
  CodeTable codes_{};
  int first_char_ = 0;
  std::vector<double> widths_;
  double missing_width_ = 0;
  double ascent_ = 800;
  double descent_ = -200;
};

}  // namespace wendle::standin
