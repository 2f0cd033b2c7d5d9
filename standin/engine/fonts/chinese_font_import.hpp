// The import mode: find the system's Chinese fonts and leave the cache file in the font library
// folder, whose presence tells the shell the import is done.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace wendle::standin {

inline constexpr const char* kChineseFontCacheName = ".system-chinese-fonts-v1.json";

// Font files under the given folders (searched recursively; missing folders are skipped) whose
// file names mark them as Chinese or CJK fonts, sorted by path.
std::vector<std::filesystem::path> find_chinese_fonts(
    const std::vector<std::filesystem::path>& folders);

// Writes the cache of `fonts` into `font_dir` through a temporary file and a rename.
[[nodiscard]] base::Result<> write_chinese_font_cache(
    const std::filesystem::path& font_dir, const std::vector<std::filesystem::path>& fonts);

}  // namespace wendle::standin
