#include "platform/unique_fd.hpp"

#include <unistd.h>

namespace wendle::platform {

void UniqueFd::reset() {
  // close() is not retried on EINTR: on Linux the descriptor is released either way, and a retry
  // could close a descriptor another thread has just been given.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace wendle::platform
