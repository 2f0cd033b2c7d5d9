// A folder that only its owner can enter, for files that hold secrets (the account token and the
// key that protects it).
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace wendle::platform {

// Makes `folder` exist as a folder of this user with mode 0700: missing folders on the way are
// created 0700 (existing ones are left as they are), a wider mode of the folder itself is narrowed.
// A link, a non-folder or a folder of another user is refused. Errors: the system's text of the
// failure, or kNotAPrivateFolder.
[[nodiscard]] base::Result<> ensure_private_folder(const std::filesystem::path& folder);

}  // namespace wendle::platform
