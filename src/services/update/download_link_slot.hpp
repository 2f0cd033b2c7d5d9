// The download link of the last offered upgrade: kept in memory only, checked again before it is
// opened, and never given to the front end.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/poisonable_mutex.hpp"
#include "base/result.hpp"

namespace wendle::services::update {

using DownloadLinkSlot = base::PoisonableMutex<std::optional<std::string>>;

// Replaces the slot's content; the lock is held for the assignment only. Errors:
// "UPDATE_STATE_FAILED" (the slot is unchanged).
[[nodiscard]] base::Result<> remember_download_link(DownloadLinkSlot& slot,
                                                    std::optional<std::string> link);

// Copies the stored link, validates it again and hands its normalised text to `open`, whose
// failure passes through; the link stays stored. The lock is not held while `open` runs. Errors:
// "UPDATE_STATE_FAILED", "UPDATE_NO_DOWNLOAD", "UPDATE_INVALID_DOWNLOAD".
[[nodiscard]] base::Result<> open_download_link(
    DownloadLinkSlot& slot, const std::function<base::Result<>(std::string_view)>& open);

}  // namespace wendle::services::update
