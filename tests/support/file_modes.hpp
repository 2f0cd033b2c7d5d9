// Test helpers around the permissions of files: a file's mode bits, and a umask set for the
// length of a test.
#pragma once

#include <sys/stat.h>

#include <filesystem>

namespace wendle::test {

// The permission bits of the file at `path` (links followed); 0 when it cannot be read.
inline unsigned permission_bits(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Sets the process's umask while it lives and puts the earlier one back.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(saved_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t saved_;
};

}  // namespace wendle::test
