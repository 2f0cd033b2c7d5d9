// The Word conversion commands: start a conversion of chosen pages, read or cancel it, import a
// Word style reference, and save a produced file where the user chooses. The conversion is the
// sidecar's; a start answers as soon as the sidecar has accepted it (the task may still be
// "queued") and its progress reaches the front end as "sidecar-task" events. Each command runs its
// body as a job of its own; a body that ends without an answer is "conversion_failed", and the
// body's own answer, result or error code, goes to the front end unchanged. Blocks: task commands,
// worker threads only.
#pragma once

#include <string>

#include "app/dispatch/invocation.hpp"

namespace wendle::app {
class Application;
struct AuthState;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::types {
struct WordRequest;
}  // namespace wendle::types

namespace wendle::commands {

// The task as the sidecar reports it, as JSON (a reason code and quality report it lacks as null).
[[nodiscard]] app::JsonResult editor_word_start(app::Application& app,
                                                app::EditorSidecarState& state,
                                                std::string session_id, types::WordRequest request);
[[nodiscard]] app::JsonResult editor_word_status(app::Application& app,
                                                 app::EditorSidecarState& state,
                                                 std::string session_id, std::string task_id);
[[nodiscard]] app::JsonResult editor_word_cancel(app::Application& app,
                                                 app::EditorSidecarState& state,
                                                 std::string session_id, std::string task_id);

// The style's receipt {"styleId", "status"}, or null when the dialog was closed without a choice.
[[nodiscard]] app::JsonResult editor_word_style(app::Application& app,
                                                app::EditorSidecarState& state,
                                                std::string session_id);

// {"fileSize", "exportRecorded"}, or null when the user cancelled the save dialog. Without a
// signed-in account "auth_required" (or the account lookup's own error), and then no dialog opens
// and nothing is sent.
[[nodiscard]] app::JsonResult editor_word_export(app::Application& app, app::AuthState& auth,
                                                 app::EditorSidecarState& state,
                                                 std::string session_id, std::string task_id,
                                                 std::string file_id, std::string sha256);

}  // namespace wendle::commands
