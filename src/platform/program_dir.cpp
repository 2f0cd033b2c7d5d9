#include "platform/program_dir.hpp"

#include <system_error>

namespace wendle::platform {

std::expected<std::filesystem::path, std::string> program_dir() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(error.message());
  if (!executable.has_parent_path()) {
    return std::unexpected(std::string("program path has no folder"));
  }
  return executable.parent_path();
}

}  // namespace wendle::platform
