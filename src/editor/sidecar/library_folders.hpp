// The two folders the shell shares with the sidecar: the font library, which lasts across runs,
// and the image folder of this run of the program. Both are made on every call (nothing is
// cached), so a folder removed meanwhile is simply made again.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "platform/user_folders.hpp"

namespace wendle::editor::sidecar {

// <application data>/fonts, or "editor_font_library_unavailable".
std::expected<std::filesystem::path, std::string> editor_font_library_dir(
    const platform::UserFolders& folders);

// <application data>/images/<this process id>, or "editor_image_library_unavailable".
std::expected<std::filesystem::path, std::string> editor_image_library_dir(
    const platform::UserFolders& folders);

}  // namespace wendle::editor::sidecar
