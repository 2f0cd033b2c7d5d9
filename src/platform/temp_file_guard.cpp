#include "platform/temp_file_guard.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.hpp"

namespace wendle::platform {

void TempFileGuard::remove_temp_file_on_drop() noexcept {
  if (!path_.empty()) ::unlink(path_.c_str());
}

base::Result<> OpenTempFile::sync_and_close() {
  if (::fsync(fd.get()) != 0) return base::fail(system_error_text(errno));
  if (::close(fd.release()) != 0) return base::fail(system_error_text(errno));
  return {};
}

// Owner-only while it is written: whoever else may read the file it becomes, nobody can open it
// before it has its final permissions (an open descriptor would keep its reading rights).
base::Result<OpenTempFile> create_temp_file(std::filesystem::path path) {
  UniqueFd fd{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
  if (!fd) return base::fail(system_error_text(errno));
  return OpenTempFile{TempFileGuard{std::move(path)}, std::move(fd)};
}

}  // namespace wendle::platform
