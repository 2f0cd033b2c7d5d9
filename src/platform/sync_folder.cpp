/*
 * Opens the folder read-only just to get a descriptor for fsync; O_DIRECTORY makes the open fail
 * on anything else.
 */
#include "platform/sync_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/unique_fd.hpp"

namespace wendle::platform {

void sync_folder(const std::filesystem::path& folder) {
  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory) (void)::fsync(directory.get());
}

}  // namespace wendle::platform
