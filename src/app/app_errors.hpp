// The error codes that the application core answers the front end with.
#pragma once

#include <string_view>

namespace wendle::app {

// Commands.
// The command's body is still to come, or no worker could be had to run it.
inline constexpr std::string_view kCommandUnavailable = "command_unavailable";
// The command's body ended without an answer of its own: it threw, or its answer channel was
// dropped or replaced unanswered.
inline constexpr std::string_view kCommandFailed = "command_failed";

// The document-open queue.
inline constexpr std::string_view kOpenFileNotFound = "open_file_not_found";
inline constexpr std::string_view kOpenInvalidFile = "open_invalid_file";
inline constexpr std::string_view kOpenPermissionDenied = "open_permission_denied";
inline constexpr std::string_view kOpenQueueFull = "open_queue_full";
inline constexpr std::string_view kOpenStateUnavailable = "open_state_unavailable";
inline constexpr std::string_view kOpenDialogFailed = "open_dialog_failed";

// Links opened in the browser.
inline constexpr std::string_view kAgentLinkFailed = "agent_link_failed";
inline constexpr std::string_view kUpdateOpenFailed = "UPDATE_OPEN_FAILED";

}  // namespace wendle::app
