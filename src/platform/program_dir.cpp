/*
 * Reads the link the kernel keeps to the running executable and returns its parent folder, so
 * neither argv[0] nor the working directory matters.
 */
#include "platform/program_dir.hpp"

#include <system_error>

#include "platform/platform_errors.hpp"

namespace wendle::platform {

base::Result<std::filesystem::path> program_dir() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return base::fail(error.message());
  if (!executable.has_parent_path()) return base::fail(kProgramPathHasNoFolder);
  return executable.parent_path();
}

}  // namespace wendle::platform
