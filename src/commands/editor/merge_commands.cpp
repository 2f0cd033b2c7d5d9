/*
 * Checks a merge request locally, passes it to the editor sidecar over a session route under
 * pages/merge and turns the answer into the dialog's JSON. Each command tests the login first and
 * the session id before it sends anything, and returns at the first failure. Import and thumbnail
 * are one exchange each, while output needs two on the same client: a POST that prepares the
 * merged PDF, then a fetch of its bytes by output id. The merged file is written last, after the
 * reply and the byte count have both been accepted.
 */
#include "commands/editor/merge_commands.hpp"

#include <chrono>
#include <string_view>
#include <utility>
#include <variant>

#include "app/account/account_gate.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "base/base64.hpp"
#include "base/json_writer.hpp"
#include "base/path_safe_id.hpp"
#include "commands/command_frame.hpp"
#include "commands/editor/page_output_delivery.hpp"
#include "commands/editor/page_output_pdf.hpp"
#include "editor/router/session_route_path.hpp"
#include "editor/sidecar/export_files.hpp"
#include "editor/sidecar/export_path_checks.hpp"
#include "types/editor_merge_import_result.hpp"
#include "types/reply_errors.hpp"

namespace wendle::commands {
namespace {

namespace sidecar = editor::sidecar;
using editor::router::session_route_path;

constexpr std::string_view kImportRequestInvalid = "merge_import_request_invalid";
constexpr std::string_view kImportPathsInvalid = "merge_import_paths_invalid";
constexpr std::string_view kOutputRequestInvalid = "merge_output_request_invalid";
constexpr std::string_view kOutputVerificationFailed = "merge_output_verification_failed";
constexpr std::string_view kOutputSizeMismatch = "merge_output_size_mismatch";
constexpr std::string_view kRemoveRequestInvalid = "merge_remove_request_invalid";
constexpr std::string_view kSourceIdInvalid = "merge_source_id_invalid";
constexpr std::string_view kThumbnailRequestInvalid = "merge_thumbnail_request_invalid";

// Inclusive limit for one import: 100 paths pass, 101 fail.
constexpr std::size_t kMaxImportPaths = 100;
constexpr std::chrono::seconds kRemoveDeadline{15};
constexpr std::chrono::seconds kThumbnailDeadline{15};

// Every path must name an existing PDF file; the first that does not stops the import.
[[nodiscard]] base::Result<> check_import_paths(const std::vector<std::string>& paths) {
  // The count is judged before any path is looked at, so an empty or overlong list fails as a
  // whole with the one code.
  if (paths.empty() || paths.size() > kMaxImportPaths) return base::fail(kImportPathsInvalid);
  for (const std::string& path : paths) {
    if (auto checked = sidecar::validate_merge_input_path(path); !checked)
      return base::fail(std::move(checked.error()));
  }
  return {};
}

// The paths as the caller gave them, in order: duplicates are the sidecar's to report.
[[nodiscard]] base::JsonValue import_body(const std::vector<std::string>& paths, bool reset) {
  return base::JsonValue{{"pdfPaths", paths}, {"reset", reset}};
}

// Accepts a reply that reports a passed merge with exactly one output. The caller takes
// outputs.front() right after this, which is undefined on an empty list, so the size test has to
// stay ahead of it.
[[nodiscard]] base::Result<> verify_merge(const types::PreparedPageOutputResponse& reply) {
  if (reply.operation != "merge" || reply.verification_status != "pass" ||
      reply.outputs.size() != 1)
    return base::fail(kOutputVerificationFailed);
  return {};
}

}  // namespace

// Stages the files in one exchange. All local checks come before the sidecar is borrowed, so a
// single bad path among many rejects the whole import and none of them is sent. Failures are
// answered in the order login, session id, paths, route.
JsonResult editor_merge_import(Application& app, app::AuthState& auth,
                               app::EditorSidecarState& state, std::string session_id,
                               std::vector<std::string> pdf_paths, bool reset) {
  if (auto login = app::require_login(app, auth); !login) return base::fail(login.error());
  if (auto id = check_route_id(session_id, kImportRequestInvalid); !id)
    return base::fail(id.error());
  if (auto paths = check_import_paths(pdf_paths); !paths) return base::fail(paths.error());
  auto path = session_route_path(session_id, {"pages", "merge", "import"});
  if (!path) return base::fail(kImportRequestInvalid);
  // Kept as a named local because the request below carries just its address; it must live until
  // the exchange has ended.
  const base::JsonValue body = import_body(pdf_paths, reset);
  auto imported = record_reply(
      route_to_sidecar(borrow_sidecar(app, state),
                       {.method = "POST", .path = *path, .body = &body, .deadline = kPostDeadline}),
      &types::parse_editor_merge_import_result, types::kMergeImportResponseInvalid);
  if (!imported) return base::fail(std::move(imported.error()));
  // The reply was parsed into a record and is encoded afresh here, so an answer the parser rejects
  // ends as an error and is not passed on.
  return record_json(*imported);
}

// Prepares the merge in the sidecar, fetches the PDF and writes it. Every failure up to the size
// check leaves the target path untouched, so keep the write behind all of the checks.
JsonResult editor_merge_output(Application& app, app::AuthState& auth,
                               app::EditorSidecarState& state, std::string session_id,
                               types::EditorMergeOutputRequest request, std::string output_path) {
  if (auto login = app::require_login(app, auth); !login) return base::fail(login.error());
  if (auto id = check_route_id(session_id, kOutputRequestInvalid); !id)
    return base::fail(id.error());
  // Settled before the client is obtained, so an unusable destination is answered without any
  // merge being prepared. The path this returns, not the caller's string, is the one written
  // later.
  auto target = sidecar::validate_export_pdf_path(output_path);
  if (!target) return base::fail(std::move(target.error()));
  auto client = sidecar_client(borrow_sidecar(app, state));
  if (!client) return base::fail(std::move(client.error()));
  auto path = session_route_path(session_id, {"pages", "merge", "output"});
  if (!path) return base::fail(kOutputRequestInvalid);
  const base::JsonValue body = types::RecordIo<types::EditorMergeOutputRequest>::to_value(request);
  auto reply = prepared_output_reply(
      send_route(*client,
                 {.method = "POST", .path = *path, .body = &body, .deadline = kPostDeadline}),
      types::kMergeOutputResponseInvalid);
  if (!reply) return base::fail(std::move(reply.error()));
  // Must come before the output is read: it guarantees that there is one to read.
  if (auto verified = verify_merge(*reply); !verified) return base::fail(verified.error());

  const types::PreparedPageOutput& output = reply->outputs.front();
  auto pdf = fetch_page_output_pdf(*client, session_id, output.output_id);
  if (!pdf) return base::fail(std::move(pdf.error()));
  // Compares the bytes that arrived with the size the reply announced: with 5000 announced and
  // 4999 received, the call ends here and no file is written. A page count of zero is refused
  // under the same code.
  if (output.page_count == 0 || pdf->size() != output.file_size)
    return base::fail(kOutputSizeMismatch);
  auto written = sidecar::write_export_file(*target, *pdf);
  if (!written) return base::fail(std::move(written.error()));
  // The page count is the sidecar's figure, while the file size is the one the write reported. The
  // output count can be a constant because verify_merge let exactly one output through.
  return page_output_summary_json(
      {.output_count = 1, .total_page_count = output.page_count, .total_file_size = *written});
}

// Asks the sidecar to drop one staged source. The session id is checked before the client is
// obtained and the source id after it, so when no client can be had, that error is answered even
// if the source id is malformed too.
JsonResult editor_merge_remove(Application& app, app::AuthState& auth,
                               app::EditorSidecarState& state, std::string session_id,
                               std::string source_id) {
  if (auto login = app::require_login(app, auth); !login) return base::fail(login.error());
  if (auto id = check_route_id(session_id, kRemoveRequestInvalid); !id)
    return base::fail(id.error());
  auto client = sidecar_client(borrow_sidecar(app, state));
  if (!client) return base::fail(std::move(client.error()));
  if (auto id = check_route_id(source_id, kSourceIdInvalid); !id) return base::fail(id.error());
  auto path = session_route_path(session_id, {"pages", "merge", "remove"});
  if (!path) return base::fail(kRemoveRequestInvalid);
  const base::JsonValue body{{"sourceId", source_id}};
  // What the sidecar answers besides success says nothing the dialog needs.
  auto answer = send_route(
      *client, {.method = "POST", .path = *path, .body = &body, .deadline = kRemoveDeadline});
  if (!answer) return base::fail(std::move(answer.error()));
  return app::json_null();
}

// Fetches one page picture and wraps it as a data URL. It writes no file, and the bytes are
// encoded just as they were delivered.
JsonResult editor_merge_thumbnail(Application& app, app::AuthState& auth,
                                  app::EditorSidecarState& state, std::string session_id,
                                  std::string source_id, std::uint64_t page) {
  if (auto login = app::require_login(app, auth); !login) return base::fail(login.error());
  // Pages count from 1, so 0 is refused here; a number past the source's last page is not caught
  // and travels on to the sidecar. The three conditions share one code, which does not tell the
  // caller which of them failed.
  if (page == 0 || !base::is_path_safe_id(source_id) || !base::is_path_safe_id(session_id))
    return base::fail(kThumbnailRequestInvalid);
  const std::string page_text = std::to_string(page);
  // Source "abc" and page 3 become the query values sourceId "abc" and page "3".
  auto path = session_route_path(session_id, {"pages", "merge", "thumbnail"},
                                 {{"sourceId", source_id}, {"page", page_text}});
  if (!path) return base::fail(kThumbnailRequestInvalid);
  auto bytes = bytes_reply(
      route_to_sidecar(borrow_sidecar(app, state),
                       {.method = "GET", .path = *path, .deadline = kThumbnailDeadline}),
      "sidecar_response_invalid");
  if (!bytes) return base::fail(std::move(bytes.error()));
  base::JsonWriter url;
  // Base64 turns every 3 bytes into 4 characters, so a 300-byte picture gives 400 characters plus
  // the 22 of the prefix. The writer then quotes the whole as a JSON string.
  url.string_value("data:image/png;base64," + base::base64_encode(std::span{*bytes}));
  return JsonText{std::move(url).take()};
}

}  // namespace wendle::commands
