#include "platform/write_private_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/fd_io.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {
namespace {

// Writes, flushes and closes the staged file; the caller removes it on failure.
[[nodiscard]] base::Result<> fill_and_sync(UniqueFd fd, std::string_view bytes) {
  if (auto written = write_all(fd.get(), bytes); !written) return written;
  if (::fsync(fd.get()) != 0) return base::fail(system_error_text(errno));
  if (::close(fd.release()) != 0) return base::fail(system_error_text(errno));
  return {};
}

// Makes the rename itself durable; a failure here loses nothing already written, so it is ignored.
void sync_folder(const std::filesystem::path& folder) {
  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory) (void)::fsync(directory.get());
}

}  // namespace

base::Result<> write_private_file(const std::filesystem::path& target, std::string_view bytes) {
  const auto folder = target.parent_path();
  // mkostemp creates the file with O_EXCL and mode 0600.
  std::string staged = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  UniqueFd fd(::mkostemp(staged.data(), O_CLOEXEC));
  if (!fd) return base::fail(system_error_text(errno));
  auto filled = fill_and_sync(std::move(fd), bytes);
  if (filled && std::rename(staged.c_str(), target.c_str()) != 0)
    filled = base::fail(system_error_text(errno));
  if (!filled) {
    ::unlink(staged.c_str());
    return filled;
  }
  sync_folder(folder);
  return {};
}

}  // namespace wendle::platform
