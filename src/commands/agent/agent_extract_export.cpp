/*
 * Carries an extract from the sidecar to a file of the user's choice, or cancels it. The export
 * runs from the dialog through the argument and target checks to a "confirm" request, whose reply
 * is the file itself; the bytes are hashed, written, and the outcome is sent to "export-result".
 * Cancelling makes the same id checks and sends one request. The requests share post_extract, and
 * the order of the export's steps decides which error the caller sees when several apply.
 */
#include "commands/agent/agent_extract_export.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/document_open/open_session_errors.hpp"
#include "app/shell/file_pickers.hpp"
#include "base/hex.hpp"
#include "base/path_safe_id.hpp"
#include "base/sha256.hpp"
#include "base/utf8.hpp"
#include "editor/router/session_route_path.hpp"
#include "editor/sidecar/export_files.hpp"
#include "editor/sidecar/export_path_checks.hpp"
#include "editor/sidecar/output_ids.hpp"
#include "services/agent/agent_errors.hpp"

namespace wendle::commands {
namespace {

namespace agent = services::agent;
namespace fs = std::filesystem;

// Output ids of a candidate are narrower than the shared output-id alphabet: no "_".
bool is_candidate_output_id(std::string_view id) {
  // An id such as a_1 is refused here even where the shared output-id check takes it.
  return base::is_path_safe_id(id) && id.find('_') == std::string_view::npos;
}

// The path with links and relative parts resolved, or as it is when it cannot be (no file there
// yet, for instance).
fs::path resolved(const fs::path& path) {
  // The error_code overload keeps a missing file from throwing; a new target is the ordinary case
  // for a save.
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  return error ? path : canonical;
}

// Whether the target is the session's own document. The table's lock is held through the lookup
// and both resolutions, and never across a sidecar request.
base::Result<bool> is_session_document(editor::sidecar::SidecarManagerState& state,
                                       std::string_view session_id, const fs::path& target) {
  // The binding holds the lock until the function returns, which keeps entry valid while its path
  // is read.
  auto [sources, poisoned] = state.session_sources.lock();
  if (poisoned) return base::fail(app::kEditorSourceStatePoisoned);
  const auto entry = sources->find(std::string(session_id));
  // A session without a recorded source has no document to protect, so the target counts as free.
  if (entry == sources->end()) return false;
  // Both sides are resolved because path equality compares spelling alone: a link to the document
  // would otherwise look like another file.
  return resolved(fs::path(entry->second)) == resolved(target);
}

// A POST to the extract's route `action`.
editor::router::RouteAnswer post_extract(const SidecarAccess& sidecar, std::string_view session_id,
                                         std::string_view output_id, std::string_view action,
                                         const base::JsonValue& body,
                                         std::chrono::seconds deadline) {
  // For "confirm" the segments are agent, extract, the output id, confirm. The body is passed by
  // address, so the caller's object must live until the request returns.
  auto path =
      editor::router::session_route_path(session_id, {"agent", "extract", output_id, action});
  if (!path) return base::fail(std::move(path.error()));
  return route_to_sidecar(sidecar,
                          {.method = "POST", .path = *path, .body = &body, .deadline = deadline});
}

// {"sha256"} and, for the report, "status".
base::JsonValue digest_body(std::string_view sha256, std::optional<std::string_view> status) {
  base::JsonValue body{{"sha256", sha256}};
  if (status) body["status"] = *status;
  return body;
}

// Whether the sidecar took the report; its reply is not read.
bool report_export(const SidecarAccess& sidecar, std::string_view session_id,
                   std::string_view output_id, std::string_view sha256, bool written) {
  // Any error becomes false here, so a lost report cannot turn a finished export into a failure.
  return post_extract(sidecar, session_id, output_id, "export-result",
                      digest_body(sha256, written ? "succeeded" : "failed"),
                      kAgentExtractReportDeadline)
      .has_value();
}

}  // namespace

base::Result<std::optional<types::AgentExtractExportResult>> export_agent_extract(
    app::Application& app, const SidecarAccess& sidecar, std::string_view session_id,
    std::string_view output_id, std::string_view sha256) {
  using Status = app::FileDialogResult::Status;
  const app::PickedPath picked = app::pick_pdf_save_path(app);
  if (picked.status == Status::cancelled) return std::nullopt;
  // The status is tested first, so the path is looked at only after a real choice.
  if (picked.status == Status::failed || !base::is_valid_utf8(picked.path.native()))
    return base::fail(agent::kAgentExtractPathInvalid);

  // Both ids are settled before session_id serves as a lookup key and before either enters a
  // route.
  if (auto ids = editor::sidecar::validate_output_ids(session_id, output_id); !ids)
    return base::fail(std::move(ids.error()));
  if (!base::is_lower_sha256_hex(sha256)) return base::fail(agent::kAgentExtractDigestMismatch);
  auto target = editor::sidecar::validate_export_pdf_path(picked.path.native());
  if (!target) return base::fail(std::move(target.error()));
  // Uses the validated target, the same value that is written to later, so check and write concern
  // one path.
  auto own_document = is_session_document(sidecar.state, session_id, *target);
  if (!own_document) return base::fail(std::move(own_document.error()));
  if (*own_document) return base::fail(agent::kAgentExtractSourcePathForbidden);
  // Comes after the target checks: with an id like a_1 and the session's document as target, the
  // caller gets the forbidden-path code, not this one.
  if (!is_candidate_output_id(output_id)) return base::fail(agent::kAgentExtractIdInvalid);

  // The first contact with the sidecar; everything that can be refused locally has been refused by
  // now. The body holds the digest without a status.
  auto answer = post_extract(sidecar, session_id, output_id, "confirm",
                             digest_body(sha256, std::nullopt), kAgentExtractConfirmDeadline);
  if (!answer) return base::fail(std::move(answer.error()));
  const std::vector<std::uint8_t> bytes = reply_bytes(std::move(*answer));
  // A comparison of text, which is why the digest's form was tested above. It must stay ahead of
  // the write, or a different file could land at the target.
  if (base::sha256_hex(bytes) != sha256) return base::fail(agent::kAgentExtractDigestMismatch);

  auto written = editor::sidecar::write_export_file(*target, bytes);
  // Sent for both outcomes and before the error return below; the other way round, the sidecar
  // would not hear of a failed write.
  const bool recorded = report_export(sidecar, session_id, output_id, sha256, written.has_value());
  if (!written) return base::fail(std::move(written.error()));
  return types::AgentExtractExportResult{.file_size = *written, .export_recorded = recorded};
}

// Makes both id checks back to back, as there is no target to judge between them.
base::Result<> cancel_agent_extract(const SidecarAccess& sidecar, std::string_view session_id,
                                    std::string_view output_id) {
  if (auto ids = editor::sidecar::validate_output_ids(session_id, output_id); !ids)
    return base::fail(std::move(ids.error()));
  if (!is_candidate_output_id(output_id)) return base::fail(agent::kAgentExtractIdInvalid);
  // Sends an empty object, since the route already names the candidate. The error check below
  // covers the request alone; the reply's content is dropped.
  auto answer = post_extract(sidecar, session_id, output_id, "cancel", base::JsonValue::object(),
                             kAgentExtractReportDeadline);
  if (!answer) return base::fail(std::move(answer.error()));
  return {};
}

}  // namespace wendle::commands
