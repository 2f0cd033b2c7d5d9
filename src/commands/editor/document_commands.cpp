/*
 * Creates blank sessions and writes session documents to disk, remembering a target file for each
 * session. Save as checks a new target, exports to it and then records it in `session_save_paths`;
 * save looks the session up there and exports to the recorded file. Both hand their outcome to a
 * usage event first and then turn it into the reply, so a save refused before the export is
 * counted as a failure too.
 */
#include "commands/editor/document_commands.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "app/account/account_gate.hpp"
#include "app/application.hpp"
#include "app/document_open/first_open_event.hpp"
#include "app/document_open/open_session_errors.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "app/telemetry/telemetry_error_category.hpp"
#include "app/telemetry/track_event.hpp"
#include "editor/sidecar/export_artifact_to_file.hpp"
#include "editor/sidecar/export_path_checks.hpp"
#include "types/editor_results.hpp"
#include "types/editor_session.hpp"

namespace wendle::commands {
namespace {

constexpr std::string_view kSavePathMissing = "editor_save_path_missing";
constexpr std::string_view kExportStatePoisoned = "editor_export_state_poisoned";
constexpr std::string_view kSaveRequestInvalid = "editor_save_pdf_request_invalid";
constexpr std::string_view kSaveAsRequestInvalid = "editor_save_pdf_as_request_invalid";

enum class SaveMode { save, save_as };

// The usage event of a save: how large saved documents are and how often saving fails, never the
// file or the failure's details.
void track_save(Application& app, app::AuthState& auth, app::TelemetryState& telemetry,
                SaveMode mode, const base::Result<std::uint64_t>& saved) {
  // Returns early because the size read below exists only on success. The failure event has the
  // same form for both modes.
  if (!saved) {
    app::track_event(
        app, auth, telemetry, "pdf_save_failed",
        base::JsonValue{{"errorCode", app::telemetry_error_category(saved.error().code)}});
    return;
  }
  base::JsonValue properties{{"fileSizeBucket", app::file_size_bucket(*saved)}};
  // A plain save sends no "saveMode", so a success event without it comes from SaveMode::save.
  if (mode == SaveMode::save_as) properties["saveMode"] = "save_as";
  app::track_event(app, auth, telemetry, "pdf_save_succeeded", std::move(properties));
}

// Returns a copy of the path and not a reference into the map, so the caller can export with it
// after this function has ended, whatever happens to the map meanwhile.
base::Result<std::filesystem::path> recorded_save_path(app::EditorSidecarState& state,
                                                       const std::string& session_id) {
  auto [paths, poisoned] = state.session_save_paths.lock();
  if (poisoned) return base::fail(kExportStatePoisoned);
  // Uses find because operator[] would insert an empty entry for a session that was never saved as
  // a file.
  auto found = paths->find(session_id);
  if (found == paths->end()) return base::fail(kSavePathMissing);
  return std::filesystem::path(found->second);
}

base::Result<> record_save_path(app::EditorSidecarState& state, const std::string& session_id,
                                const std::filesystem::path& target) {
  // Assigning through operator[] adds the session or replaces its earlier path, so a session has
  // one target, the latest.
  auto [paths, poisoned] = state.session_save_paths.lock();
  if (poisoned) return base::fail(kExportStatePoisoned);
  (*paths)[session_id] = target.string();
  return {};
}

// The export step shared by both saves. The number it answers is the one reported as the file
// size, in the usage event and in the reply.
base::Result<std::uint64_t> export_session(Application& app, app::EditorSidecarState& state,
                                           const std::string& session_id,
                                           const std::filesystem::path& target) {
  return editor::sidecar::export_artifact_to_file(state, app::sidecar_start_setup(app), session_id,
                                                  target);
}

base::Result<std::uint64_t> save_to_recorded_path(Application& app, app::AuthState& auth,
                                                  app::EditorSidecarState& state,
                                                  const std::string& session_id) {
  // The order decides which error is answered: signed out comes before a malformed id, and that
  // before a missing path. Nothing is exported until all three checks have passed.
  if (auto signed_in = app::fetch_account_token_info(app, auth); !signed_in)
    return base::fail(std::move(signed_in.error()));
  if (auto id = check_route_id(session_id, kSaveRequestInvalid); !id)
    return base::fail(std::move(id.error()));
  auto target = recorded_save_path(state, session_id);
  if (!target) return base::fail(std::move(target.error()));
  return export_session(app, state, session_id, *target);
}

base::Result<std::uint64_t> save_to_new_path(Application& app, app::AuthState& auth,
                                             app::EditorSidecarState& state,
                                             const std::string& session_id,
                                             std::string_view output_path) {
  // Here the target is checked before the sign-in, so a bad path is reported even to a signed-out
  // user.
  auto target = editor::sidecar::validate_export_pdf_path(output_path);
  if (!target) return base::fail(std::move(target.error()));
  if (auto signed_in = app::fetch_account_token_info(app, auth); !signed_in)
    return base::fail(std::move(signed_in.error()));
  if (auto id = check_route_id(session_id, kSaveAsRequestInvalid); !id)
    return base::fail(std::move(id.error()));
  auto written = export_session(app, state, session_id, *target);
  if (!written) return written;
  // Recorded only after the export succeeded. If a.pdf is recorded and saving as b.pdf fails, the
  // record still says a.pdf and the next plain save writes there.
  if (auto recorded = record_save_path(state, session_id, *target); !recorded)
    return base::fail(std::move(recorded.error()));
  return written;
}

JsonResult save_answer(const base::Result<std::uint64_t>& saved) {
  // The result is const here, as the caller still owns it, so the error is copied and not moved.
  if (!saved) return base::fail(saved.error());
  return record_json(types::EditorExportResult{.file_size = *saved});
}

}  // namespace

JsonResult editor_create_blank_session(Application& app, app::EditorSidecarState& state) {
  // There is no session yet, so the path is fixed and no id needs checking. The sidecar's answer
  // is parsed into a session record and written out again, so the front end gets the record's form
  // and not the raw reply.
  auto session = record_reply(
      route_to_sidecar(
          borrow_sidecar(app, state),
          {.method = "POST", .path = "/v1/editor/sessions/blank", .deadline = kPostDeadline}),
      &types::parse_editor_session, app::kEditorSessionResponseInvalid);
  if (!session) return base::fail(std::move(session.error()));
  return record_json(*session);
}

JsonResult editor_save_pdf(Application& app, app::AuthState& auth, app::TelemetryState& telemetry,
                           app::EditorSidecarState& state, std::string session_id) {
  auto saved = save_to_recorded_path(app, auth, state, session_id);
  // Runs before the answer is built and for both outcomes. It takes `saved` by const reference, so
  // the event cannot change what the command answers.
  track_save(app, auth, telemetry, SaveMode::save, saved);
  return save_answer(saved);
}

JsonResult editor_save_pdf_as(Application& app, app::AuthState& auth,
                              app::TelemetryState& telemetry, app::EditorSidecarState& state,
                              std::string session_id, std::string output_path) {
  auto saved = save_to_new_path(app, auth, state, session_id, output_path);
  track_save(app, auth, telemetry, SaveMode::save_as, saved);
  return save_answer(saved);
}

}  // namespace wendle::commands
