// The font lists that editor_fonts and editor_system_fonts return to the front end: a compact
// array of objects, every key of a font written in declaration order (`postscriptName` as null
// when none).
#pragma once

#include <string>
#include <vector>

#include "types/editor_font_asset.hpp"
#include "types/system_font_response.hpp"

namespace wendle::types {

std::string encode_editor_font_asset_list(const std::vector<EditorFontAsset>& fonts);

std::string encode_editor_system_font_candidate_list(
    const std::vector<EditorSystemFontCandidate>& fonts);

}  // namespace wendle::types
