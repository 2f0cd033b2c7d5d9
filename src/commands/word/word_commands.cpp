/*
 * Runs the Word commands' work as task bodies and turns the outcome into JSON. Start, status and
 * cancel share one helper and differ only in the action, the task id and whether a request goes
 * along; style import and export call functions of their own, whose result may be empty. The
 * captured strings and requests are moved into the body, so it does not depend on the command's
 * arguments staying alive.
 */
#include "commands/word/word_commands.hpp"

#include <optional>
#include <string_view>
#include <utility>

#include "app/account/account_gate.hpp"
#include "commands/command_frame.hpp"
#include "commands/word/word_conversion_request.hpp"
#include "commands/word/word_errors.hpp"
#include "commands/word/word_export.hpp"
#include "commands/word/word_style_import.hpp"

namespace wendle::commands {
namespace {

// A record as the command's result, or null for none.
template <class Record>
JsonResult optional_record_json(base::Result<std::optional<Record>> record) {
  if (!record) return base::fail(std::move(record.error()));
  // No record is a success, not an error: a dialog closed without a choice answers null.
  if (!*record) return app::json_null();
  return record_json(**record);
}

// One conversion action as the body of its command.
JsonResult run_word_action(Application& app, app::EditorSidecarState& state, std::string session_id,
                           std::string task_id, std::string_view action,
                           std::optional<types::WordRequest> request) {
  // `action` is captured as a view, not a copy. That holds because the callers below pass string
  // literals, which live as long as the program; text built at run time would have to be captured
  // as a string.
  return run_task_body(
      app, kConversionFailed,
      [sidecar = borrow_sidecar(app, state), session_id = std::move(session_id),
       task_id = std::move(task_id), action, request = std::move(request)]() -> JsonResult {
        // The pointer leads into the body's own optional, so it is valid while the body runs;
        // status and cancel pass null.
        auto task = request_word_conversion(sidecar, session_id, task_id, action,
                                            request ? &*request : nullptr);
        if (!task) return base::fail(std::move(task.error()));
        return record_json(*task);
      });
}

}  // namespace

JsonResult editor_word_start(Application& app, app::EditorSidecarState& state,
                             std::string session_id, types::WordRequest request) {
  // There is no task id before the sidecar has accepted the conversion, so an empty one goes
  // along.
  return run_word_action(app, state, std::move(session_id), {}, "start", std::move(request));
}

JsonResult editor_word_status(Application& app, app::EditorSidecarState& state,
                              std::string session_id, std::string task_id) {
  return run_word_action(app, state, std::move(session_id), std::move(task_id), "status",
                         std::nullopt);
}

JsonResult editor_word_cancel(Application& app, app::EditorSidecarState& state,
                              std::string session_id, std::string task_id) {
  return run_word_action(app, state, std::move(session_id), std::move(task_id), "cancel",
                         std::nullopt);
}

JsonResult editor_word_style(Application& app, app::EditorSidecarState& state,
                             std::string session_id) {
  return run_task_body(
      app, kConversionFailed,
      [&app, sidecar = borrow_sidecar(app, state), session_id = std::move(session_id)] {
        return optional_record_json(import_word_style(app, sidecar, session_id));
      });
}

JsonResult editor_word_export(Application& app, app::AuthState& auth,
                              app::EditorSidecarState& state, std::string session_id,
                              std::string task_id, std::string file_id, std::string sha256) {
  // The login check comes before the body is started and the sidecar borrowed, so without an
  // account the export function, and with it the save dialog, is never reached.
  if (auto login = app::require_login(app, auth); !login) return base::fail(login.error());
  return run_task_body(app, kConversionFailed,
                       [&app, sidecar = borrow_sidecar(app, state),
                        input = WordExportInput{std::move(session_id), std::move(task_id),
                                                std::move(file_id), std::move(sha256)}] {
                         return optional_record_json(export_word_file(app, sidecar, input));
                       });
}

}  // namespace wendle::commands
