/*
 * Walks the catalog in order and stops at the first local font that covers the text. Each call
 * lists the catalog and parses the fonts again, and one that cannot be loaded or parsed is passed
 * over.
 */
#include "standin/engine/fonts/library_font_match.hpp"

#include <algorithm>

#include "standin/engine/assets/resource_assets.hpp"
#include "standin/engine/fonts/font_catalog.hpp"
#include "standin/engine/fonts/sfnt_font.hpp"

namespace wendle::standin {

std::optional<std::string> library_font_showing(const std::u32string& characters) {
  kelvor::sidecar::v2::FontListReply catalog;
  list_catalog_fonts(catalog);
  for (const auto& asset : catalog.fonts()) {
    // The built-in font is Noto Sans CJK SC, among the installed fonts already asked.
    if (asset.source() != "local") continue;
    auto bytes = library_asset(AssetFolder::fonts, asset.asset_id());
    if (!bytes) continue;
    auto font = SfntFont::read(all_bytes(**bytes));
    if (!font) continue;
    // True for empty or all-space text, which therefore takes the first readable font.
    if (std::all_of(characters.begin(), characters.end(),
                    [&](char32_t c) { return c == U' ' || font->glyph_of(c); })) {
      return asset.asset_id();
    }
  }
  return std::nullopt;
}

}  // namespace wendle::standin
