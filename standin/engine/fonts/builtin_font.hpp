// The font every engine has without a library file: "font-noto-sans-cjk-sc". The stand-in serves
// fixed bytes in its place (not a usable font), the same on every call.
#pragma once

#include <string_view>

#include "standin/engine/sessions/artifact_content.hpp"

namespace wendle::standin {

inline constexpr std::string_view kBuiltinFontAssetId = "font-noto-sans-cjk-sc";

SharedContent builtin_font_content();

}  // namespace wendle::standin
