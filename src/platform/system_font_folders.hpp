// The folders that hold the system's and the user's installed fonts. One list, used by the shell
// and by the stand-in engine alike.
#pragma once

#include <filesystem>
#include <vector>

#include "platform/user_folders.hpp"

namespace wendle::platform {

// /usr/share/fonts, /usr/local/share/fonts, data_home/fonts, home/.fonts, in this order; the user
// folders only when they resolve. Folders are listed whether or not they exist.
std::vector<std::filesystem::path> system_font_folders(const UserFolders& folders);

}  // namespace wendle::platform
