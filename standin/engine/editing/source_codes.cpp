/*
 * Splits each operand of a text source into character codes and spells every code out in
 * hexadecimal, with its characters added when the font gives printable ones.
 */
#include "standin/engine/editing/source_codes.hpp"

#include <algorithm>
#include <cstdio>

#include "base/utf8.hpp"

namespace wendle::standin {
namespace {

// Surrogates have no valid UTF-8 form, and U+FFFD marks an unknown character, so neither counts as
// readable.
bool printable(char32_t c) {
  return c >= 0x20 && !(c >= 0x7F && c <= 0x9F) && !(c >= 0xD800 && c <= 0xDFFF) && c != 0xFFFD &&
         c <= 0x10FFFF;
}

std::string code_text(std::string_view bytes, const std::u32string& characters) {
  std::string out = "<";
  for (unsigned char byte : bytes) {
    // Two digits and the closing null.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", byte);
    out += digits;
  }
  out += ">";
  // The empty case needs its own test, since all_of holds for no characters. One unprintable
  // character drops the whole suffix.
  if (characters.empty() || !std::ranges::all_of(characters, printable)) return out;
  out += "=";
  for (char32_t c : characters) base::append_utf8(out, c);
  return out;
}

}  // namespace

std::vector<std::vector<std::string>> source_code_texts(const TextSource& source) {
  std::vector<std::vector<std::string>> out;
  for (std::size_t i = 0; i < source.operands.size(); ++i) {
    const std::string& operand = source.operands[i];
    // A missing or null font makes every byte a code without characters.
    const PageFont* font =
        i < source.operand_fonts.size() ? source.operand_fonts[i].get() : nullptr;
    auto& codes = out.emplace_back();
    for (std::size_t at = 0; at < operand.size();) {
      const FontCode code =
          font ? font->code_at(operand, at) : FontCode{static_cast<unsigned char>(operand[at]), 1};
      codes.push_back(code_text(std::string_view(operand).substr(at, code.length),
                                font ? font->characters_of(code) : std::u32string()));
      // Relies on code_at giving a length of at least 1, or the loop would not advance.
      at += code.length;
    }
  }
  return out;
}

}  // namespace wendle::standin
