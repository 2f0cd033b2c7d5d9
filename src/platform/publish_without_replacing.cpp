#include "platform/publish_without_replacing.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.hpp"
#include "platform/sync_folder.hpp"

namespace wendle::platform {

base::Result<PublishOutcome> publish_without_replacing(const std::filesystem::path& from,
                                                       const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    sync_folder(to.parent_path());
    return PublishOutcome::published;
  }
  const int error = errno;
  if (error == EEXIST) return PublishOutcome::name_taken;
  // File systems without the flag answer EINVAL (or, in a kernel without the call, ENOSYS).
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) return publish_by_link(from, to);
  return base::fail(system_error_text(error));
}

base::Result<PublishOutcome> publish_by_link(const std::filesystem::path& from,
                                             const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return PublishOutcome::name_taken;
    return base::fail(system_error_text(errno));
  }
  // The file is published under its new name; a failed removal of the old name only leaves a
  // second name of the same file behind.
  ::unlink(from.c_str());
  sync_folder(to.parent_path());
  return PublishOutcome::published;
}

}  // namespace wendle::platform
