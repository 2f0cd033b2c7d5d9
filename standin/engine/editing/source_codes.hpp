// The character codes of a text source as the unknown-characters inspection reports them: each
// operand split into the codes of the font it is drawn in (one byte a code in a simple font, two
// in an Identity-H font, as the CMap says in another composite font; one byte a code in a font
// the engine does not read), each code written as its bytes in hexadecimal between angle
// brackets, as a PDF string writes them ("<4E2D>"), followed by "=" and the characters it stands
// for when the font says ("<4E2D>=中"). A code whose meaning is unknown, or is no printable
// text, is written alone.
#pragma once

#include <string>
#include <vector>

#include "standin/engine/reading/page_text_units.hpp"

namespace wendle::standin {

// One list of code texts per operand of `source`, in order.
std::vector<std::vector<std::string>> source_code_texts(const TextSource& source);

}  // namespace wendle::standin
