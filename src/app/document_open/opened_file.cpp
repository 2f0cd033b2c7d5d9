#include "app/document_open/opened_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <system_error>

namespace wendle::app {

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

bool has_pdf_extension(const std::filesystem::path& path) {
  // extension() is empty for a name such as ".pdf" that only begins with a dot.
  const std::string extension = path.extension().string();
  if (extension.size() != 4) return false;
  const char* expected = ".pdf";
  for (std::size_t i = 1; i < 4; ++i) {
    if (std::tolower(static_cast<unsigned char>(extension[i])) != expected[i]) return false;
  }
  return true;
}

std::expected<OpenedFile, std::string> open_pdf_for_queue(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error || canonical.empty()) return std::unexpected("open_file_not_found");

  if (!std::filesystem::is_regular_file(canonical, error)) return std::unexpected("open_invalid_file");
  if (!has_pdf_extension(canonical)) return std::unexpected("open_invalid_file");

  // Non-blocking, so that a file swapped for a FIFO since the check cannot hang the open.
  const int fd = ::open(canonical.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::unexpected("open_permission_denied");
  FileHandle handle(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected("open_permission_denied");
  // The handle is what stays queued: it must still be the regular file that was checked.
  if (!S_ISREG(info.st_mode)) return std::unexpected("open_invalid_file");

  return OpenedFile{std::move(canonical),
                    FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
                    std::move(handle)};
}

}  // namespace wendle::app
