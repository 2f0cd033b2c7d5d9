/*
 * Wraps the write and read system calls so that EINTR never reaches the caller and other failures
 * come back as the system's text.
 */
#include "platform/fd_io.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace wendle::platform {

std::string system_error_text(int error_number) {
  return std::system_category().message(error_number);
}

base::Result<> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return base::fail(system_error_text(errno));
    }
    // A write that takes nothing would repeat forever: a file that accepts no bytes fails.
    if (written == 0) return base::fail(system_error_text(EIO));
    // A write may take only part: when 4 of 10 bytes went out, the next round offers the last 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

base::Result<std::size_t> read_some(int fd, std::span<char> out) {
  while (true) {
    ssize_t got = ::read(fd, out.data(), out.size());
    // An empty `out` can give 0 too, which looks like the end of the stream.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return base::fail(system_error_text(errno));
  }
}

}  // namespace wendle::platform
