// Test helpers around the permissions of files: a file's mode bits, a umask set for the length of
// a test, and mode bits that hold for root too.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// Makes the mode bits hold on this thread even for root: takes the capabilities that let root pass
// them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) out of the thread's effective set. Linux keeps
// capabilities per thread and the raw capset call changes the calling thread only, so a test calls
// this on a thread of its own, which ends with it. Whether the capabilities are gone.
inline bool enforce_mode_bits_on_this_thread() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    data[capability / 32].effective &= ~(1u << (capability % 32));
  return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace wendle::test
