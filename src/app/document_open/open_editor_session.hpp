// Opening a queued document in the sidecar: the file itself the first time, the session it was
// opened as every later time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "types/editor_session.hpp"

namespace wendle::app {

class Application;

// With `previous_session_id`, the sidecar's current state of that session (the file is never
// opened a second time, and a session the sidecar no longer knows fails with the router's code).
// Without it, the sidecar opens the file at `path` (a canonical path) and the new session is
// recorded in the sidecar state's session sources as opened from `path`. Errors:
// "open_invalid_file" (the path is not UTF-8 text), "editor_session_response_invalid",
// "editor_source_state_poisoned", "sidecar_request_invalid" (a previous id that cannot name a
// session), and the codes of ensure_sidecar_client and of the router unchanged. Blocks for up to
// 120 s; worker threads only.
[[nodiscard]] base::Result<types::EditorSession> open_editor_session(
    Application& app, const std::filesystem::path& path,
    const std::optional<std::string>& previous_session_id);

}  // namespace wendle::app
