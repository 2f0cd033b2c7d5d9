/*
 * Opens the file, checks its type on the descriptor and collects it in chunks until a read yields
 * zero bytes; an empty file therefore gives an empty string, not none.
 */
#include "platform/read_file_if_present.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>

#include "platform/fd_io.hpp"
#include "platform/platform_errors.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::platform {

base::Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& path,
                                                              std::size_t max_bytes) {
  // Non-blocking, so a FIFO put in the file's place cannot hang the reader.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    // A dangling link also ends here.
    if (errno == ENOENT) return std::nullopt;
    return base::fail(system_error_text(errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return base::fail(system_error_text(errno));
  if (!S_ISREG(info.st_mode)) return base::fail(kNotARegularFile);
  std::string content;
  std::array<char, 4096> chunk{};
  for (;;) {
    auto got = read_some(fd.get(), chunk);
    if (!got) return base::fail(std::move(got.error()));
    if (*got == 0) return content;
    // Tested before appending and without relying on the size from fstat, so a growing file is
    // caught too: with a limit of 5000 and 4096 bytes held, 904 more pass and 905 fail.
    if (content.size() + *got > max_bytes) return base::fail(kFileTooLarge);
    content.append(chunk.data(), *got);
  }
}

}  // namespace wendle::platform
