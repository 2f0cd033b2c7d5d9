// Placing a new file under a name that must never change hands: a library file named after its
// content, which other writers of the same content may be placing at the same moment.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "platform/publish_without_replacing.hpp"

namespace wendle::platform {

// The bytes could not be put in a temporary file (created, written or flushed).
inline constexpr std::string_view kNewFileNotWritten = "new file not written";
// The finished file could not take its name.
inline constexpr std::string_view kNewFileNotPublished = "new file not published";

// Puts `bytes` at `target` unless something is there already: they go to a temporary file of
// their own in the target's folder (".<name>.<16 random hex digits>.importing", owner-only, so
// no other writer can truncate or rename it away), are flushed to storage, and take the name only
// while it is free (publish_without_replacing), which is then made durable. `name_taken` when
// something held the name, which then is as it was; the file stays owner-only. Errors:
// kNewFileNotWritten or kNewFileNotPublished, with the system's text as the detail. No temporary
// file is left behind in any case.
[[nodiscard]] base::Result<PublishOutcome> publish_new_file(const std::filesystem::path& target,
                                                            std::string_view bytes);

}  // namespace wendle::platform
