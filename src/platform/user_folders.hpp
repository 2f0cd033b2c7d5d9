// The user's home and data folders, the base of every per-user path of the program.
#pragma once

#include <filesystem>
#include <optional>

namespace wendle::platform {

struct UserFolders {
  // $HOME when it is an absolute path, else the home folder of the password database.
  std::optional<std::filesystem::path> home;
  // $XDG_DATA_HOME when it is an absolute path (relative values are invalid and ignored, as the
  // base-directory convention says), else home/.local/share.
  std::optional<std::filesystem::path> data_home;

  // Resolves both from the environment at the moment of the call.
  static UserFolders from_environment();
  // The same rules over given values (none = variable not set).
  static UserFolders from_values(std::optional<std::string> home_variable,
                                 std::optional<std::string> data_home_variable,
                                 std::optional<std::filesystem::path> password_database_home);
};

}  // namespace wendle::platform
