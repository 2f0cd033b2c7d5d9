#include "platform/app_data_dir.hpp"

namespace wendle::platform {

std::expected<std::filesystem::path, std::string> app_data_dir(const UserFolders& folders) {
  if (!folders.data_home) return std::unexpected(std::string(app_data_dir_unavailable));
  return *folders.data_home / application_identifier;
}

}  // namespace wendle::platform
