// The folder that holds the running program's executable file.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace wendle::platform {

// Resolved through /proc/self/exe (symbolic links followed). The error's code is the system's
// text, or kProgramPathHasNoFolder.
[[nodiscard]] base::Result<std::filesystem::path> program_dir();

}  // namespace wendle::platform
