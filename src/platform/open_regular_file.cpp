/*
 * Turns a path into an open descriptor plus the device and inode numbers read through that same
 * descriptor, so the identity belongs to the file that later reads will see, even if the path is
 * renamed or replaced meanwhile.
 */
#include "platform/open_regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/fd_io.hpp"
#include "platform/platform_errors.hpp"

namespace wendle::platform {

base::Result<OpenRegularFile> open_regular_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) return base::fail(system_error_text(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return base::fail(system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return base::fail(kNotARegularFile);
  return OpenRegularFile{std::move(fd), FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                                     static_cast<std::uint64_t>(info.st_ino)}};
}

}  // namespace wendle::platform
