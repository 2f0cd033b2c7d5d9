// The codes with which opening a queued document in the sidecar fails, besides the queue's own
// (app_errors.hpp) and the codes of the sidecar start and of the router, which pass through.
#pragma once

#include <string_view>

namespace wendle::app {

// No queued entry has the id, before the sidecar was asked or after it answered.
inline constexpr std::string_view kOpenRequestExpired = "open_request_expired";
// The job that asked the sidecar ended without a result.
inline constexpr std::string_view kOpenImportFailed = "open_import_failed";
// The sidecar's answer does not read as a session.
inline constexpr std::string_view kEditorSessionResponseInvalid = "editor_session_response_invalid";
// The table of the files sessions were opened from is broken.
inline constexpr std::string_view kEditorSourceStatePoisoned = "editor_source_state_poisoned";

}  // namespace wendle::app
