// Writing a build output whole or not at all: a build that stops half-way must not leave a
// truncated source behind for the next build to compile.
#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace wendle::tools {

// Writes `bytes` to a temporary file beside `path`, then renames it over `path`.
inline bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  auto temporary = path;
  temporary += ".tmp";
  {
    std::ofstream out{temporary, std::ios::binary | std::ios::trunc};
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
      return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

}  // namespace wendle::tools
