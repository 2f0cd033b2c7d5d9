// The application's data folder: where settings, queues, the font library and the per-process
// image folder live. On Windows there are a roaming and a local folder; here both are this one.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/user_folders.hpp"

namespace wendle::platform {

// The application identifier, the name of the application's own folders.
inline constexpr std::string_view application_identifier = "com.velmora.orvane.wendle";

// Error code when the user has no resolvable data folder.
inline constexpr std::string_view app_data_dir_unavailable = "app_data_dir_unavailable";

// data_home joined with the application identifier. Only resolves; nothing is created.
std::expected<std::filesystem::path, std::string> app_data_dir(const UserFolders& folders);

}  // namespace wendle::platform
