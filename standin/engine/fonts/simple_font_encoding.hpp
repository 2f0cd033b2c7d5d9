// What the one-byte codes of a simple font stand for in the base encodings a text edit can read
// and write: WinAnsi, Standard, and the ASCII half of MacRoman. (Glyph names, as an encoding's
// /Differences and a program's own encoding give them, stand for characters by the Adobe Glyph
// List: glyph_list.hpp.)
#pragma once

#include <array>

namespace wendle::standin {

// The character of each code; 0 where the encoding leaves the code undefined.
using CodeTable = std::array<char32_t, 256>;

CodeTable win_ansi_codes();
CodeTable standard_codes();
// MacRoman's codes 32 to 126 (its upper half is left undefined: no text edit needs it).
CodeTable mac_roman_ascii_codes();

}  // namespace wendle::standin
