/*
 * Creates a folder path from the top down, one mkdir for each component, then opens the last
 * folder and does its type, owner and mode checks on that descriptor.
 */
#include "platform/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.hpp"
#include "platform/platform_errors.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {
namespace {

[[nodiscard]] base::Result<> make_folder(const std::filesystem::path& folder) {
  // EEXIST passes whatever holds the name; if a parent is not a folder, the next mkdir fails.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return base::fail(system_error_text(errno));
  return {};
}

}  // namespace

base::Result<> ensure_private_folder(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  // For /a/b/c this makes /, /a and /a/b; c itself follows after the loop.
  for (const auto& part : folder.parent_path()) {
    prefix /= part;
    if (auto made = make_folder(prefix); !made) return made;
  }
  if (auto made = make_folder(folder); !made) return made;
  // Checked and narrowed through one descriptor, so a folder swapped for a link meanwhile is
  // refused rather than followed.
  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!directory) return base::fail(system_error_text(errno));
  struct stat status {};
  if (::fstat(directory.get(), &status) != 0) return base::fail(system_error_text(errno));
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
    return base::fail(kNotAPrivateFolder);
  // 0750 & 077 is 050, so that mode becomes 0700, while 0500 gives 0 and stays.
  if ((status.st_mode & 077) != 0 && ::fchmod(directory.get(), 0700) != 0)
    return base::fail(system_error_text(errno));
  return {};
}

}  // namespace wendle::platform
