/*
 * Takes one file from the sidecar to the disk in a fixed order: check, download, compare, write,
 * record. The download and the record are both POSTs below the task's conversion path, sent
 * through one helper, and both bodies name the file by id and digest. A failure before the write
 * returns at once and sends no record. Once a write was tried, its outcome is reported first and
 * returned afterwards.
 */
#include "commands/word/word_file_export.hpp"

#include <string>
#include <utility>

#include "base/ascii_case.hpp"
#include "base/hex.hpp"
#include "base/sha256.hpp"
#include "commands/word/word_conversion_request.hpp"
#include "commands/word/word_errors.hpp"
#include "editor/router/session_route_path.hpp"
#include "editor/sidecar/export_files.hpp"
#include "editor/sidecar/export_path_parts.hpp"
#include "editor/sidecar/output_ids.hpp"

namespace wendle::commands {
namespace {

base::Result<> check_export(const WordFileExport& file) {
  if (auto ids = editor::sidecar::validate_output_ids(file.session_id, file.task_id); !ids)
    return base::fail(std::move(ids.error()));
  // The shared check takes a session id with one other id, so the file id needs a second call.
  if (auto ids = editor::sidecar::validate_output_ids(file.session_id, file.file_id); !ids)
    return base::fail(std::move(ids.error()));
  if (!base::is_sha256_hex(file.sha256)) return base::fail(kConversionExportInvalid);
  // A reference to the path's own string, without a copy; it binds only where native paths are
  // narrow strings, as on POSIX systems.
  const std::string& target = file.target.native();
  if (!editor::sidecar::is_absolute_path(target) || !editor::sidecar::has_extension(target, "docx"))
    return base::fail(kConversionExportInvalid);
  return {};
}

// {"fileId", "sha256"} and, for the export record, "status".
base::JsonValue file_body(const WordFileExport& file, std::optional<std::string_view> status) {
  base::JsonValue body{{"fileId", file.file_id}, {"sha256", file.sha256}};
  // Without a status the key is absent, not null.
  if (status) body["status"] = *status;
  return body;
}

editor::router::RouteAnswer post_task_route(const SidecarAccess& sidecar,
                                            const WordFileExport& file, std::string_view segment,
                                            const base::JsonValue& body) {
  // The route's last part is `segment`: "confirm" asks for the bytes, "export-result" reports the
  // outcome. A path that cannot be built fails before anything is sent.
  auto path =
      editor::router::session_route_path(file.session_id, {"conversions", file.task_id, segment});
  if (!path) return base::fail(std::move(path.error()));
  return route_to_sidecar(
      sidecar, {.method = "POST", .path = *path, .body = &body, .deadline = kWordDeadline});
}

base::Result<std::vector<std::uint8_t>> download(const SidecarAccess& sidecar,
                                                 const WordFileExport& file) {
  auto answer = post_task_route(sidecar, file, "confirm", file_body(file, std::nullopt));
  if (!answer) return base::fail(std::move(answer.error()));
  return reply_bytes(std::move(*answer));
}

// Whether the sidecar took the record; its reply is not read.
bool record_export(const SidecarAccess& sidecar, const WordFileExport& file, bool written) {
  // The body needs a name of its own because the request carries only a pointer to it.
  const base::JsonValue body = file_body(file, written ? "succeeded" : "failed");
  return post_task_route(sidecar, file, "export-result", body).has_value();
}

}  // namespace

base::Result<types::WordExportResult> export_word_file_to(const SidecarAccess& sidecar,
                                                          const WordFileExport& file) {
  if (auto checked = check_export(file); !checked) return base::fail(std::move(checked.error()));
  auto bytes = download(sidecar, file);
  if (!bytes) return base::fail(std::move(bytes.error()));
  // A digest is the same in either letter case; the bytes are compared before anything is
  // written, so a mismatch leaves nothing on disk and nothing to record.
  if (!base::equals_ignoring_ascii_case(base::sha256_hex(*bytes), file.sha256))
    return base::fail(kConversionDigestMismatch);
  auto written = editor::sidecar::write_export_file(file.target, *bytes);
  // Recorded before the write's error is looked at, so that a failed write is reported too.
  // Returning the error first would leave the sidecar without a "failed" record.
  const bool recorded = record_export(sidecar, file, written.has_value());
  if (!written) return base::fail(std::move(written.error()));
  // A refused record still ends in success, since the file is already on the disk; only the flag
  // tells.
  return types::WordExportResult{.file_size = *written, .export_recorded = recorded};
}

}  // namespace wendle::commands
