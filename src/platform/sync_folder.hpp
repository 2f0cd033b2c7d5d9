// Making a new name in a folder durable: a renamed or linked file is only sure to keep its name
// across a crash once the folder's own entries have reached storage.
#pragma once

#include <filesystem>

namespace wendle::platform {

// Flushes the folder's entries to storage. What was written is not lost when this fails, only the
// guarantee that the last rename survives a crash, so a failure is ignored.
void sync_folder(const std::filesystem::path& folder);

}  // namespace wendle::platform
