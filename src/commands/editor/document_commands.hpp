// The commands that make and save whole documents: a blank session, and the document of a session
// written to its file (the file it was last saved as, or a new one).
#pragma once

#include <string>

#include "commands/command_frame.hpp"

namespace wendle::app {
struct AuthState;
struct TelemetryState;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// A new session on a one-page blank document: its `EditorSession`, or
// "editor_session_response_invalid" and the codes of the sidecar client and router.
[[nodiscard]] JsonResult editor_create_blank_session(Application& app,
                                                     app::EditorSidecarState& state);

// Writes the session's current document over the file it was last saved as with
// editor_save_pdf_as: its `EditorExportResult`. Signed out: "auth_required"; a session never saved
// as a file: "editor_save_path_missing"; else the codes of export_artifact_to_file. Records
// "pdf_save_succeeded" or "pdf_save_failed".
[[nodiscard]] JsonResult editor_save_pdf(Application& app, app::AuthState& auth,
                                         app::TelemetryState& telemetry,
                                         app::EditorSidecarState& state, std::string session_id);

// The same for a new target, an absolute path to a ".pdf" file in an existing folder (the codes of
// validate_export_pdf_path), which becomes the file editor_save_pdf writes.
[[nodiscard]] JsonResult editor_save_pdf_as(Application& app, app::AuthState& auth,
                                            app::TelemetryState& telemetry,
                                            app::EditorSidecarState& state, std::string session_id,
                                            std::string output_path);

}  // namespace wendle::commands
