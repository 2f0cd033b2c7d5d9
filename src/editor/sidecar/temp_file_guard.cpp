#include "editor/sidecar/temp_file_guard.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fd_io.hpp"

namespace wendle::editor::sidecar {

void TempFileGuard::remove_temp_file_on_drop() noexcept {
  if (!path_.empty()) ::unlink(path_.c_str());
}

// The temporary file becomes the user's document once renamed, so it takes the permissions any
// new file of the user gets (0666 under the umask), as a file saved by another program would.
base::Result<OpenTempFile> create_temp_file(std::filesystem::path path) {
  platform::UniqueFd fd{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
  if (!fd) return base::fail(platform::system_error_text(errno));
  return OpenTempFile{TempFileGuard{std::move(path)}, std::move(fd)};
}

}  // namespace wendle::editor::sidecar
