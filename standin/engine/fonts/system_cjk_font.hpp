// The font the engine draws its own non-ASCII text in: Noto Sans CJK SC (PostScript name
// "NotoSansCJKsc-Regular"), the face that the built-in font "font-noto-sans-cjk-sc" names, of the
// Noto CJK fonts the system has (Debian's fonts-noto-cjk puts it in a collection). It is looked for
// among the Chinese fonts of the system font folders as the font import finds them.
#pragma once

#include <memory>

#include "standin/engine/fonts/sfnt_font.hpp"

namespace wendle::standin {

// The face, read on first use and kept for the engine's life; null when the system has none.
std::shared_ptr<const SfntFont> system_cjk_font();

}  // namespace wendle::standin
