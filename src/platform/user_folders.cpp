/*
 * Works out the home and data folders from $HOME, $XDG_DATA_HOME and the password database.
 * from_environment collects the raw values, and from_values alone decides which of them count, so
 * the rules can run on given values without the process environment. Empty and relative paths are
 * dropped as if they were not set.
 */
#include "platform/user_folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/environment_variable.hpp"

namespace wendle::platform {
namespace {

std::optional<std::filesystem::path> absolute_or_none(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> password_database_home() {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no size; 16384 bytes are used then.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry yields 0 with a null `found`, so the return code alone is not enough.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr) {
    return std::nullopt;
  }
  // pw_dir points into `buffer`, so it is copied before the function returns.
  return absolute_or_none(std::string(found->pw_dir));
}

}  // namespace

UserFolders UserFolders::from_values(std::optional<std::string> home_variable,
                                     std::optional<std::string> data_home_variable,
                                     std::optional<std::filesystem::path> database_home) {
  UserFolders folders;
  folders.home = absolute_or_none(home_variable);
  if (!folders.home && database_home && database_home->is_absolute()) folders.home = database_home;
  folders.data_home = absolute_or_none(data_home_variable);
  // With home /home/u this gives /home/u/.local/share; without a home, data_home stays empty too.
  if (!folders.data_home && folders.home) folders.data_home = *folders.home / ".local" / "share";
  return folders;
}

UserFolders UserFolders::from_environment() {
  auto home = environment_variable("HOME");
  // The password database is asked only when $HOME cannot serve.
  std::optional<std::filesystem::path> database_home;
  if (!absolute_or_none(home)) database_home = password_database_home();
  return from_values(std::move(home), environment_variable("XDG_DATA_HOME"),
                     std::move(database_home));
}

}  // namespace wendle::platform
