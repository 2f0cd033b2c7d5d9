/*
 * Describes a file on disk in two ways: a fingerprint that reads and hashes all its bytes, and a
 * cheap stamp made from metadata alone.
 */
#include "app/document_open/file_fingerprint.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "base/sha256.hpp"
#include "platform/fd_io.hpp"
#include "platform/open_regular_file.hpp"

namespace wendle::app {
namespace {

constexpr std::size_t kReadBytes = 1u << 20;

// Drops the part below a millisecond: 5 s and 1,999,999 ns give 5001.
std::int64_t modified_ms(const struct stat& info) {
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

}  // namespace

base::Result<FileFingerprint> fingerprint_file(const std::filesystem::path& path) {
  auto opened = platform::open_regular_file(path);
  if (!opened) return base::fail(std::move(opened.error()));
  const int fd = opened->fd.get();
  struct stat info {};
  // Asks the open descriptor, not the path, so the time belongs to the file being read even if the
  // path is replaced meanwhile. It is taken before the first read, so a write during the reading
  // can leave it older than the bytes.
  if (::fstat(fd, &info) != 0) return base::fail(platform::system_error_text(errno));

  base::Sha256 sha;
  std::vector<char> buffer(kReadBytes);
  std::uint64_t size = 0;
  for (;;) {
    auto read = platform::read_some(fd, buffer);
    if (!read) return base::fail(std::move(read.error()));
    // Zero bytes read means the end of the file.
    if (*read == 0) break;
    sha.update(std::string_view(buffer.data(), *read));
    size += *read;
  }
  // The size is what was read: the bytes the digest is of.
  return FileFingerprint{sha.finish(), size, modified_ms(info)};
}

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{
      static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
      static_cast<std::uint64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace wendle::app
