// The installed fonts that show what a document's font cannot: when an edit types a character
// the unit's font does not carry (a subset lacks every glyph it never used, a font left to the
// reader its encoding's), its glyph is taken from an installed font that has it: first the face
// that stands for the unit's font itself (URW's metric-compatible faces for the 14 standard
// fonts, Noto CJK for the standard CID fonts such as STSong-Light, DejaVu's faces for
// themselves), else one that looks like the unit's font: Noto Serif or Sans CJK SC
// (Debian's fonts-noto-cjk) and DejaVu Serif or Sans (fonts-dejavu-core), serif or sans and
// regular or bold as the unit's font is, the closest look first. Each face is read once, on its
// first use, and kept for the engine's life.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "standin/engine/fonts/font_look.hpp"
#include "standin/engine/fonts/sfnt_font.hpp"

namespace wendle::standin {

struct FallbackFont {
  // The id under which the document holds the font (one font a face, which later edits add to).
  std::string asset_id;
  std::shared_ptr<const SfntFont> font;
};

// The installed font that shows every character of `characters`: the face that stands for the
// font named `font_name` (without a subset prefix) when it shows them, else the one that looks
// most like `look` first; none when no installed font shows them all.
std::optional<FallbackFont> fallback_font(const std::u32string& characters, FontLook look,
                                          std::string_view font_name = {});

}  // namespace wendle::standin
