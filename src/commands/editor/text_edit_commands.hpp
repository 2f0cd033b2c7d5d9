// The edits of a document's text, pages and unknown characters: each command posts its request
// record to one session route and passes the sidecar's answer on as it came. The session id is
// checked before the sidecar is started or asked anything.
#pragma once

#include <string>

#include "app/states/auth_state.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "app/states/telemetry_state.hpp"
#include "commands/command_frame.hpp"
#include "types/page_edit_requests.hpp"
#include "types/text_commit_request.hpp"
#include "types/text_edit_requests.hpp"
#include "types/unknown_unicode_preview_request.hpp"

namespace wendle::commands {

using app::AuthState;
using app::EditorSidecarState;
using app::TelemetryState;

JsonResult editor_text_preflight(Application& app, EditorSidecarState& state,
                                 std::string session_id, types::TextPreflightRequest request);

// Records "pdf_preview_succeeded" with the number of operations, or "pdf_preview_failed" with the
// class of the error code.
JsonResult editor_text_preview(Application& app, AuthState& auth, TelemetryState& telemetry,
                               EditorSidecarState& state, std::string session_id,
                               types::TextPreviewRequest request);

JsonResult editor_text_commit(Application& app, EditorSidecarState& state, std::string session_id,
                              types::TextCommitRequest request);

JsonResult editor_source_text_check(Application& app, EditorSidecarState& state,
                                    std::string session_id, types::SourceTextCheckRequest request);

JsonResult editor_delete_preview(Application& app, EditorSidecarState& state,
                                 std::string session_id, types::DeletePreviewRequest request);

JsonResult editor_page_preview(Application& app, EditorSidecarState& state, std::string session_id,
                               types::PageMutationRequest request);

JsonResult editor_page_commit(Application& app, EditorSidecarState& state, std::string session_id,
                              types::TextCommitRequest request);

JsonResult editor_page_history(Application& app, EditorSidecarState& state, std::string session_id,
                               types::PageHistoryRequest request);

JsonResult editor_unknown_unicode_preview(Application& app, EditorSidecarState& state,
                                          std::string session_id,
                                          types::UnknownUnicodePreviewRequest request);

JsonResult editor_unknown_unicode_commit(Application& app, EditorSidecarState& state,
                                         std::string session_id, types::TextCommitRequest request);

}  // namespace wendle::commands
