// The first bytes by which a file shows itself a PNG or a JPEG picture.
#pragma once

#include <string_view>

namespace wendle::base {

inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
inline constexpr std::string_view kJpegSignature{"\xFF\xD8\xFF", 3};

}  // namespace wendle::base
