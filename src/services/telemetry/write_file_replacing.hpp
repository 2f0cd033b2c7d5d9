// Every telemetry file is replaced whole, so that a reader never sees half of one.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace wendle::services::telemetry {

// Creates the target's folder with its missing parents, then puts `bytes` at `target` through a
// temporary file beside it that is flushed to storage before it is renamed over the target. On any
// failure the previous file is whole and no temporary file is left behind (a full disk would
// otherwise collect them, and a crash could leave a half-written queue that stops recording for
// good). Errors: `error_code`, with the system's text as the detail.
[[nodiscard]] base::Result<> write_file_replacing(const std::filesystem::path& target,
                                                  std::string_view bytes,
                                                  std::string_view error_code);

}  // namespace wendle::services::telemetry
