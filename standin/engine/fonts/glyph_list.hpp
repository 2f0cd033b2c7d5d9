// What a glyph name stands for, as readers of PDF text take it: the Adobe Glyph List as Debian's
// TeX Live ships it (glyphlist.txt, and for the names TeX's fonts add, such as "dotlessj" or
// "visiblespace", texglyphlist.txt beside it), read once, and the rules of that list for the
// names it does not hold: a suffix after a period is a variant of the same character ("a.sc"),
// an underscore joins the names of a ligature ("f_f_i"), and "uniXXXX" and "uXXXX" to "uXXXXXX"
// name characters by their code points.
#pragma once

#include <string>
#include <string_view>

namespace wendle::standin {

// The characters `name` stands for; empty for a name that stands for none (".notdef" among them)
// or that neither the list nor its rules know.
std::u32string glyph_name_characters(std::string_view name);

}  // namespace wendle::standin
