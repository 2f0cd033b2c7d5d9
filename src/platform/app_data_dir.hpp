// The application's data folder: where settings, queues, the font library and the per-process
// image folder live. On Windows there are a roaming and a local folder; here both are this one.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "platform/platform_errors.hpp"
#include "platform/user_folders.hpp"

namespace wendle::platform {

// The application identifier, the name of the application's own folders.
inline constexpr std::string_view kApplicationIdentifier = "com.velmora.orvane.wendle";

// data_home joined with the application identifier; kAppDataDirUnavailable when the user has no
// data folder. Only resolves; nothing is created.
[[nodiscard]] base::Result<std::filesystem::path> app_data_dir(const UserFolders& folders);

}  // namespace wendle::platform
