// Opening web links in the user's browser: the desktop's opener (`xdg-open`, found on PATH) runs
// with the link as its one argument (an argument vector, never a shell) and is waited for. Only
// http and https links are handed over, whatever the caller checked before: the opener would also
// open local files and other schemes, and a text beginning with "-" would be read as an option.
// Both block until the opener ends, so they run on a worker thread, never on the main thread.
#pragma once

#include <string_view>

#include "base/result.hpp"

namespace wendle::app {

inline constexpr std::string_view kLinkOpenerProgram = "xdg-open";

// "http://" or "https://" (scheme in any ASCII case) followed by at least one character, and no
// control character anywhere.
bool is_web_link(std::string_view link);

// The link from an agent answer. "agent_link_failed" when the link is not a web link, the opener
// cannot be found or started, or it ends with a status other than 0.
[[nodiscard]] base::Result<> open_with_explorer(std::string_view link);

// The update's download address; "UPDATE_OPEN_FAILED" in the same cases.
[[nodiscard]] base::Result<> open_update_download_url(std::string_view url);

}  // namespace wendle::app
