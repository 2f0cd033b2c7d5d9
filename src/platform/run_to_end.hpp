// Running a program to its end, as a command would, without talking to it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/child_process.hpp"

namespace wendle::platform {

// Starts `program` (a path, never looked up) with these arguments and every standard stream on the
// null device, and waits, however long it takes, until it ends. The error's code is the system's
// text when it cannot be started or waited for. Blocks: never on the main thread.
[[nodiscard]] base::Result<ExitStatus> run_to_end(const std::filesystem::path& program,
                                                  std::vector<std::string> arguments);

}  // namespace wendle::platform
