// The font of the text the engine draws itself (annotation appearances, stamps, watermarks):
// Helvetica for plain ASCII, which every reader has; any other text in Noto Sans CJK SC of the
// system's fonts (system_cjk_font.hpp), embedded as a subset of the glyphs written in it with
// their widths and a ToUnicode map (library_font_resource.hpp, under the built-in font's asset
// id), so that it shows in every reader, pdf.js without system fonts among them, and reads back.
#pragma once

#include <expected>
#include <memory>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>
#include <string_view>

#include "standin/engine/fonts/library_font_resource.hpp"
#include "standin/engine/fonts/sfnt_font.hpp"

namespace wendle::standin {

class NewTextFont {
 public:
  // The font that draws `text` (every line of it); the first character that neither font has
  // when there is one.
  static std::expected<NewTextFont, char32_t> for_text(std::string_view text);

  // A line of the text (no newline in it) as a show operator's operand: a literal string in
  // Helvetica, the codes in hex in the embedded font.
  std::string shown(std::string_view line) const;
  // The advance of a line at `size`: about half an em a character in Helvetica, the glyphs' own
  // advances in the embedded font.
  double width(std::string_view line, double size) const;
  // The font's dictionary in `pdf`: a direct Helvetica one, or the embedded font, put into the
  // document or grown by the glyphs of this text. Throws what qpdf throws.
  QPDFObjectHandle in(QPDF& pdf) const;
  // Whether the text is in the embedded font.
  bool embedded() const { return font_ != nullptr; }

 private:
  std::shared_ptr<const SfntFont> font_;  // none: Helvetica
  GlyphCharacters used_;
};

// What a refusal of `character` says: that no font of the engine can show it.
std::string unshown_character(char32_t character);

}  // namespace wendle::standin
