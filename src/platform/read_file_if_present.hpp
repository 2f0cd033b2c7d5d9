// Reading a small file whole, where a missing file is an answer rather than a failure.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace wendle::platform {

// The whole content of the regular file at `path`, or none when nothing is there. Errors:
// kNotARegularFile, kFileTooLarge (more than `max_bytes`), else the system's text of the failure.
[[nodiscard]] base::Result<std::optional<std::string>> read_file_if_present(
    const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace wendle::platform
