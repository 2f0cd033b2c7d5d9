// Giving a finished file its final name only when that name is still free.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace wendle::platform {

enum class PublishOutcome { published, name_taken };

// Moves the file at `from` to `to` unless something exists at `to` already: one
// renameat2(RENAME_NOREPLACE), or, on a file system that does not offer it, a hard link to `to`
// and the removal of `from`; a published name is made durable (sync_folder). A taken name is
// `name_taken`, with `from` left where it was. Errors are the system's text of the failure.
[[nodiscard]] base::Result<PublishOutcome> publish_without_replacing(
    const std::filesystem::path& from, const std::filesystem::path& to);

// The fallback on its own: link `from` to `to` (which fails when `to` exists), then remove `from`.
[[nodiscard]] base::Result<PublishOutcome> publish_by_link(const std::filesystem::path& from,
                                                           const std::filesystem::path& to);

}  // namespace wendle::platform
