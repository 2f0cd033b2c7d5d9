/*
 * Picks one of two fonts for a new text and then writes, measures and embeds in that choice. A
 * null font_ means plain Helvetica, which is enough for ASCII; other text takes the system CJK
 * font for all its characters. for_text must run first on the whole text, since the glyphs it
 * gathers in used_ are the ones in() puts into the document.
 */
#include "standin/engine/fonts/new_text_font.hpp"

#include <algorithm>
#include <cstdio>

#include "base/utf8.hpp"
#include "standin/engine/fonts/builtin_font.hpp"
#include "standin/engine/fonts/system_cjk_font.hpp"

namespace wendle::standin {
namespace {

// Helvetica's characters average a little over half an em; the engine does not measure them.
constexpr double kHelveticaAdvance = 0.55;

bool is_ascii(std::string_view text) {
  // Without the cast, a signed char would make bytes from 0x80 up negative, and they would pass as
  // ASCII.
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The characters of `text`; a byte that is not UTF-8 stands for U+FFFD.
std::u32string characters_of(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto next = base::decode_utf8(text, at);
    at += next.length;
    out.push_back(next.valid ? next.code_point : U'\uFFFD');
  }
  return out;
}

}  // namespace

std::expected<NewTextFont, char32_t> NewTextFont::for_text(std::string_view text) {
  NewTextFont chosen;
  if (is_ascii(text)) return chosen;
  chosen.font_ = system_cjk_font();
  for (char32_t character : characters_of(text)) {
    if (character == U'\n') continue;
    // With no CJK font installed, the first character other than a line break is the one reported,
    // even if it is ASCII.
    const auto glyph = chosen.font_ ? chosen.font_->glyph_of(character) : std::nullopt;
    if (!glyph) return std::unexpected(character);
    chosen.used_[*glyph] = std::u32string(1, character);
  }
  return chosen;
}

std::string NewTextFont::shown(std::string_view line) const {
  if (!font_) {
    std::string out = "(";
    for (char c : line) {
      // Parentheses and backslashes delimit or escape in a PDF literal string, so a(b becomes
      // (a\(b).
      if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
      out.push_back(c);
    }
    return out + ")";
  }
  std::string out = "<";
  char hex[8];
  for (char32_t character : characters_of(line)) {
    const auto glyph = font_->glyph_of(character);
    if (!glyph) continue;  // for_text found a glyph for every character
    // Identity-H reads two bytes a code, hence four padded digits: code 0x1A2 is written 01A2.
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(font_->code(*glyph)));
    out += hex;
  }
  return out + ">";
}

double NewTextFont::width(std::string_view line, double size) const {
  // Bytes equal characters here because the text is ASCII: five characters at size 12 give 0.55 *
  // 12 * 5 = 33.
  if (!font_) return kHelveticaAdvance * size * static_cast<double>(line.size());
  double advance = 0;
  for (char32_t character : characters_of(line)) {
    if (const auto glyph = font_->glyph_of(character)) advance += font_->advance(*glyph);
  }
  // Advances are in thousandths of an em, so two glyphs of 1000 at size 12 give 24.
  return advance * size / 1000;
}

QPDFObjectHandle NewTextFont::in(QPDF& pdf) const {
  if (!font_) {
    return QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  }
  // The fixed asset id lets later texts find this font in the document and add their glyphs to it.
  return library_font(pdf, std::string(kBuiltinFontAssetId), *font_, used_);
}

std::string unshown_character(char32_t character) {
  char description[64];
  std::snprintf(description, sizeof description, "no font of the engine can show U+%04X",
                static_cast<unsigned>(character));
  return description;
}

}  // namespace wendle::standin
