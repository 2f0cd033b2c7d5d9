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

// "<code>: <reason>", the form of the codes above that say what went wrong.
[[nodiscard]] inline std::string with_reason(std::string_view code, std::string_view reason) {
  std::string text{code};
  text += ": ";
  text += reason;
  return text;
}

}  // namespace wendle::editor::sidecar
