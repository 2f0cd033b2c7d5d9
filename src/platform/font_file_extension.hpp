// Which file names name font files: the one rule shared by the system font scan and the import
// into the font library.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace wendle::platform {

// The extension of the path's file name in lower case ("ttf", "otf", "ttc" or "otc") when it is one
// of those four in any ASCII case; none for anything else. The extension is the text after the
// last "." of the name; a name whose only "." leads it (".ttf") has none.
[[nodiscard]] std::optional<std::string> font_file_extension(const std::filesystem::path& path);

}  // namespace wendle::platform
