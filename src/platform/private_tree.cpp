#include "platform/private_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/fd_io.hpp"
#include "platform/platform_errors.hpp"
#include "platform/private_default_acl.hpp"
#include "platform/private_folder.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {
namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kOthersBits = 077;

// The names in the folder open as `folder`, without "." and "..". The descriptor stays open.
std::vector<std::string> names_in(int folder) {
  std::vector<std::string> names;
  UniqueFd listed(::dup(folder));
  if (!listed) return names;
  DIR* stream = ::fdopendir(listed.get());
  if (stream == nullptr) return names;
  (void)listed.release();  // the stream owns it now
  ::rewinddir(stream);
  while (const dirent* entry = ::readdir(stream)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(stream);
  return names;
}

void narrow_folder_contents(int folder);

// Narrows the entry `name` of the folder open as `folder`, and for a folder what it holds.
// AT_SYMLINK_NOFOLLOW and O_NOFOLLOW keep a link swapped in meanwhile from being followed.
void narrow_entry(int folder, const std::string& name) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISLNK(status.st_mode) || status.st_uid != ::geteuid()) return;
  if (!S_ISDIR(status.st_mode)) {
    if ((status.st_mode & kOthersBits) != 0)
      (void)::fchmodat(folder, name.c_str(), status.st_mode & 0700, AT_SYMLINK_NOFOLLOW);
    return;
  }
  // First the mode, so that a folder its owner had closed to itself can be read.
  if ((status.st_mode & 07777) != kPrivateFolderMode)
    (void)::fchmodat(folder, name.c_str(), kPrivateFolderMode, AT_SYMLINK_NOFOLLOW);
  UniqueFd inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!inner) return;
  struct stat opened {};
  // Entered only if it is still the folder that was narrowed and is still this user's.
  if (::fstat(inner.get(), &opened) != 0 || opened.st_dev != status.st_dev ||
      opened.st_ino != status.st_ino || opened.st_uid != ::geteuid())
    return;
  narrow_folder_contents(inner.get());
}

// Narrows what the folder open as `folder` holds, and keeps what is made in it later private.
void narrow_folder_contents(int folder) {
  (void)keep_new_entries_private(folder);
  for (const auto& name : names_in(folder)) narrow_entry(folder, name);
}

}  // namespace

base::Result<> make_private_tree(const std::filesystem::path& folder) {
  if (auto made = ensure_private_folder(folder); !made) return made;
  UniqueFd top(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!top) return base::fail(system_error_text(errno));
  struct stat status {};
  // The folder ensure_private_folder checked may have been swapped meanwhile.
  if (::fstat(top.get(), &status) != 0 || status.st_uid != ::geteuid() ||
      (status.st_mode & kOthersBits) != 0)
    return base::fail(kNotAPrivateFolder);
  narrow_folder_contents(top.get());
  return {};
}

}  // namespace wendle::platform
