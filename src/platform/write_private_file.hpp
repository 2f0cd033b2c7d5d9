// Replacing a small file that holds a secret, so that neither a crash nor a failed write can leave
// it half written.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace wendle::platform {

// Puts `bytes` at `target` as a file only its owner may read or write (mode 0600): they go to a new
// temporary file beside the target, which is flushed to storage and then renamed over it. On
// failure the target is as it was and the temporary file is gone. The target's folder must exist.
// Errors: the system's text of the failure.
[[nodiscard]] base::Result<> write_private_file(const std::filesystem::path& target,
                                                std::string_view bytes);

}  // namespace wendle::platform
