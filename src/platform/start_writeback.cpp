/*
 * Hands the range to Linux's sync_file_range as a start-only request; a length of 0 reaches to the
 * file's end.
 */
#include "platform/start_writeback.hpp"

#include <fcntl.h>

namespace wendle::platform {

void start_writeback(int fd, std::uint64_t offset, std::uint64_t length) {
  (void)::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                          SYNC_FILE_RANGE_WRITE);
}

}  // namespace wendle::platform
