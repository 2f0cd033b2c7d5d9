// Looking a program up the way a shell would, but only in absolute folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace wendle::platform {

// The first executable regular file named `name` in an absolute folder of $PATH (read at the
// call; /usr/local/bin:/usr/bin:/bin when it is not set). Relative entries, and the empty entry
// that means the working directory, are skipped, so no file in whatever folder the program runs
// in can stand in for the program.
std::optional<std::filesystem::path> find_program_on_path(std::string_view name);

}  // namespace wendle::platform
