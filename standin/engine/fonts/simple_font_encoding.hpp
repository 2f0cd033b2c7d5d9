// What the one-byte codes of a simple font stand for: the base encodings a text edit can read and
// write (WinAnsi, Standard, and the ASCII half of MacRoman), and the glyph names of an encoding's
// /Differences that map onto Unicode without a font program.
#pragma once

#include <array>
#include <string_view>

namespace wendle::standin {

// The character of each code; 0 where the encoding leaves the code undefined.
using CodeTable = std::array<char32_t, 256>;

CodeTable win_ansi_codes();
CodeTable standard_codes();
// MacRoman's codes 32 to 126 (its upper half is left undefined: no text edit needs it).
CodeTable mac_roman_ascii_codes();

// The character a glyph name stands for: the printable ASCII names, a few common punctuation and
// ligature names, and "uniXXXX"; 0 for any other name.
char32_t glyph_name_character(std::string_view name);

}  // namespace wendle::standin
