// The folder that holds the running program's executable file.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace wendle::platform {

// Resolved through /proc/self/exe (symbolic links followed). The error is the system's text.
std::expected<std::filesystem::path, std::string> program_dir();

}  // namespace wendle::platform
