// The font of the shared font library that shows characters no installed font shows, which a
// source check offers the user as the one to write the text in.
#pragma once

#include <optional>
#include <string>

namespace wendle::standin {

// The asset id of the first font the library lists (its imported fonts, in the catalog's order)
// that has a glyph for every character of `characters` (spaces aside); none when none has.
std::optional<std::string> library_font_showing(const std::u32string& characters);

}  // namespace wendle::standin
