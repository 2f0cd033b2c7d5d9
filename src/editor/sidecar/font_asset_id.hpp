// The ids of library fonts: "font-local-" and the 64 hexadecimal digits of the file's digest.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::editor::sidecar {

inline constexpr std::string_view kFontAssetIdPrefix = "font-local-";

// The id with its digits in lower case, the one form file names and the lifecycle tables use, so
// that two spellings of one id never name two entries; "editor_font_asset_invalid" for anything
// but the prefix and 64 hexadecimal digits of either case.
[[nodiscard]] base::Result<std::string> normalize_font_asset_id(std::string_view asset_id);

// The digits of a normalized id.
[[nodiscard]] std::string_view font_asset_digits(std::string_view normalized_id);

}  // namespace wendle::editor::sidecar
