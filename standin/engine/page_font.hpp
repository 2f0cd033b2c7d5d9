// A font of a page's resources as the engine places and writes text in it: a simple font (Type1,
// MMType1 or TrueType, one byte a code) or a composite font of horizontal two-byte codes
// (Type0 with the Identity-H encoding, as common tools write every CJK font). Type3 fonts and
// other composite encodings are not read: their text gives no unit.
//
// What a code means when read is poppler's business (see `decoded_page_text.hpp`); this type
// holds what placing and writing need: each code's advance, the font's height, and the reverse
// of its mapping to Unicode, so that an edit is written in codes that read back as the text.
// The reverse comes from the font's ToUnicode map when it has one, else from its encoding (a
// named base encoding, an encoding dictionary's /Differences, or the built-in encoding of an
// embedded Type 1 program). A subset font writes only the characters it carries: the glyphs its
// descriptor's /CharSet names, or the codes its ToUnicode map or widths give.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <vector>

namespace wendle::standin {

class PageFont {
 public:
  // The font of the resource dictionary `font`; none when it is not one the engine places.
  static std::shared_ptr<const PageFont> read(QPDFObjectHandle font);

  // The base font's name without a subset prefix.
  const std::string& name() const { return name_; }
  // Bytes per code: 1 or 2.
  std::size_t code_length() const { return code_length_; }
  // The code of the bytes `codes` starting at `at` (code_length() of them are there).
  std::uint32_t code_at(const std::string& codes, std::size_t at) const;
  // The advance of `code` in thousandths of an em.
  double width(std::uint32_t code) const;
  // Ascent and descent in thousandths of an em (the descent below zero).
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }

  // The bytes of the code that draws `character`; none when the font does not carry it.
  std::optional<std::string> code_of(char32_t character) const;

 private:
  std::string name_;
  std::size_t code_length_ = 1;
  std::uint32_t first_char_ = 0;
  std::vector<double> widths_;
  // Composite fonts: widths by code, and the default.
  std::map<std::uint32_t, double> code_widths_;
  double default_width_ = 500;
  double ascent_ = 800;
  double descent_ = -200;
  std::map<char32_t, std::uint32_t> codes_;
};

}  // namespace wendle::standin
