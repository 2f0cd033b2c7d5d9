/*
 * Stages the bytes under a hidden temporary name in the target's own folder, because a rename
 * replaces a file atomically only within one file system.
 */
#include "platform/write_private_file.hpp"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/fd_io.hpp"
#include "platform/sync_folder.hpp"
#include "platform/temp_file_guard.hpp"

namespace wendle::platform {

base::Result<> write_private_file(const std::filesystem::path& target, std::string_view bytes) {
  const auto folder = target.parent_path();
  // mkostemp creates the file with O_EXCL and mode 0600.
  std::string staged = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkostemp overwrites the X's in place, so `staged` holds the real name from here on.
  UniqueFd fd(::mkostemp(staged.data(), O_CLOEXEC));
  if (!fd) return base::fail(system_error_text(errno));
  OpenTempFile file{TempFileGuard{staged}, std::move(fd)};
  if (auto written = write_all(file.fd.get(), bytes); !written) return written;
  // Must precede the rename, or a crash could leave the target's name on unwritten data.
  if (auto synced = file.sync_and_close(); !synced) return synced;
  if (std::rename(staged.c_str(), target.c_str()) != 0) return base::fail(system_error_text(errno));
  sync_folder(folder);
  return {};
}

}  // namespace wendle::platform
