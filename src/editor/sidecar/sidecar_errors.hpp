// The error codes that the sidecar manager answers. Some are followed by ": " and what went wrong
// (a system text, the sidecar's last words, the reader's description), as their comments say.
#pragma once

#include <string>
#include <string_view>

namespace wendle::editor::sidecar {

// Locating the executable.
inline constexpr std::string_view kBinaryMissing = "kelvor_service_binary_missing";
inline constexpr std::string_view kOnedirMissing = "kelvor_service_onedir_missing";

// Starting the child and reading its handshake.
inline constexpr std::string_view kStartFailed = "sidecar_start_failed";  // ": <system text>"
inline constexpr std::string_view kStdinUnavailable = "sidecar_stdin_unavailable";
inline constexpr std::string_view kStdoutUnavailable = "sidecar_stdout_unavailable";
inline constexpr std::string_view kStderrUnavailable = "sidecar_stderr_unavailable";
inline constexpr std::string_view kSecretWriteFailed = "sidecar_secret_write_failed";  // ": <text>"
inline constexpr std::string_view kHandshakeTimeout = "sidecar_handshake_timeout";  // [": <tail>"]
inline constexpr std::string_view kHandshakeReadFailed = "sidecar_handshake_read_failed";  // ": .."
inline constexpr std::string_view kHandshakeEmpty = "sidecar_handshake_empty";
inline constexpr std::string_view kHandshakeInvalid = "sidecar_handshake_invalid";  // [": <why>"]
inline constexpr std::string_view kProtocolVersionMismatch = "protocol_version_mismatch";
inline constexpr std::string_view kHostInvalid = "sidecar_host_invalid";
inline constexpr std::string_view kHostNotLoopback = "sidecar_host_not_loopback";

// Connecting and checking who answers.
inline constexpr std::string_view kUnavailable = "sidecar_unavailable";
inline constexpr std::string_view kSecretInvalid = "sidecar_secret_invalid";
inline constexpr std::string_view kIdentityInvalid = "sidecar_identity_invalid";
inline constexpr std::string_view kHealthIdentityMismatch = "sidecar_health_identity_mismatch";

// The manager's state.
inline constexpr std::string_view kClosed = "sidecar_closed";
inline constexpr std::string_view kStatePoisoned = "sidecar_state_poisoned";
inline constexpr std::string_view kInstanceChanged = "sidecar_instance_changed";

// Completing calls.
inline constexpr std::string_view kOperationResponseLost = "sidecar_operation_response_lost";
inline constexpr std::string_view kRevisionInvalid = "editor_revision_invalid";
inline constexpr std::string_view kResponseStale = "editor_response_stale";
inline constexpr std::string_view kRevisionConflict = "editor_revision_conflict";

// Checking export targets and writing exported files.
inline constexpr std::string_view kExportPathMustBeAbsolute = "editor_export_path_must_be_absolute";
inline constexpr std::string_view kExportPathMustBePdf = "editor_export_path_must_be_pdf";
inline constexpr std::string_view kExportDirectoryMissing = "editor_export_directory_missing";
inline constexpr std::string_view kExportTempCreateFailed = "editor_export_temp_create_failed";
inline constexpr std::string_view kExportWriteFailed = "editor_export_write_failed";
inline constexpr std::string_view kExportReplaceFailed = "editor_export_replace_failed";
// A save cut off by a lost connection to the sidecar (its engine ended mid-stream, say): nothing
// was put in the target's place, so the user can be told the file is as it was, which the
// connection's own "outcome unknown" would not say.
inline constexpr std::string_view kExportInterrupted =
    "editor_export_interrupted:reason_code=sidecar_transport_outcome_unknown";
inline constexpr std::string_view kImageExportPathMustBeAbsolute =
    "editor_image_export_path_must_be_absolute";
inline constexpr std::string_view kImageExportPathMustBePng =
    "editor_image_export_path_must_be_png";
inline constexpr std::string_view kImageExportDirectoryMissing =
    "editor_image_export_directory_missing";
inline constexpr std::string_view kImageExportTempCreateFailed =
    "editor_image_export_temp_create_failed";
inline constexpr std::string_view kImageExportWriteFailed = "editor_image_export_write_failed";
inline constexpr std::string_view kImageExportReplaceFailed = "editor_image_export_replace_failed";
inline constexpr std::string_view kMergeInputPathInvalid = "merge_input_path_invalid";
inline constexpr std::string_view kPageOutputDirectoryInvalid = "page_output_directory_invalid";
inline constexpr std::string_view kPageOutputBaseNameInvalid = "page_output_base_name_invalid";
inline constexpr std::string_view kPageOutputNameInvalid = "page_output_name_invalid";
inline constexpr std::string_view kPageOutputNameExhausted = "page_output_name_exhausted";
inline constexpr std::string_view kOutputIdInvalid = "agent_extract_id_invalid";

// Checking byte streams.
inline constexpr std::string_view kBytesMetadataInvalid = "sidecar_bytes_metadata_invalid";
inline constexpr std::string_view kBytesResourceExhausted = "sidecar_bytes_resource_exhausted";
inline constexpr std::string_view kBytesIdentityMismatch = "sidecar_bytes_identity_mismatch";
inline constexpr std::string_view kBytesMetadataMissing = "sidecar_bytes_metadata_missing";
inline constexpr std::string_view kBytesSequenceInvalid = "sidecar_bytes_sequence_invalid";
inline constexpr std::string_view kBytesIncomplete = "sidecar_bytes_incomplete";
inline constexpr std::string_view kBytesDigestMismatch = "sidecar_bytes_digest_mismatch";

// Following long-running tasks.
inline constexpr std::string_view kTaskIdentityInvalid = "sidecar_task_identity_invalid";
inline constexpr std::string_view kTaskSequenceInvalid = "sidecar_task_sequence_invalid";
inline constexpr std::string_view kTaskEventInvalid = "sidecar_task_event_invalid";
inline constexpr std::string_view kTaskResourceExhausted = "sidecar_task_resource_exhausted";
inline constexpr std::string_view kTaskStreamIncomplete = "sidecar_task_stream_incomplete";
inline constexpr std::string_view kTaskStateInvalid = "sidecar_task_state_invalid";
inline constexpr std::string_view kTaskCancelled = "sidecar_task_cancelled";
inline constexpr std::string_view kTaskResultMissing = "sidecar_task_result_missing";

// "<code>: <reason>", the form of the codes above that say what went wrong.
[[nodiscard]] inline std::string with_reason(std::string_view code, std::string_view reason) {
  std::string text{code};
  text += ": ";
  text += reason;
  return text;
}

}  // namespace wendle::editor::sidecar
