// Asking the system to begin writing a file's dirty pages to its storage without waiting for it,
// so that a later full sync of a large file has little left to do.
#pragma once

#include <cstdint>

namespace wendle::platform {

// Starts the writeback of `length` bytes at `offset` of the open file `fd` (sync_file_range with
// SYNC_FILE_RANGE_WRITE). Only a head start: it guarantees nothing about durability, so a failure
// is ignored and the caller still syncs the file in full.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace wendle::platform
