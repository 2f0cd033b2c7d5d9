// The installed fonts that show what a document's font cannot: when an edit types a character
// the unit's font does not carry (a subset lacks every glyph it never used), its glyph is taken
// from an installed font that has it and looks like the unit's font: Noto Serif or Sans CJK SC
// (Debian's fonts-noto-cjk) and DejaVu Serif or Sans (fonts-dejavu-core), serif or sans and
// regular or bold as the unit's font is, the closest look first. Each face is read once, on its
// first use, and kept for the engine's life.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "standin/engine/fonts/font_look.hpp"
#include "standin/engine/fonts/sfnt_font.hpp"

namespace wendle::standin {

struct FallbackFont {
  // The id under which the document holds the font (one font a face, which later edits add to).
  std::string asset_id;
  std::shared_ptr<const SfntFont> font;
};

// The installed font that shows every character of `characters`, the one that looks most like
// `look` first; none when no installed font shows them all.
std::optional<FallbackFont> fallback_font(const std::u32string& characters, FontLook look);

}  // namespace wendle::standin
