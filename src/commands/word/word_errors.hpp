// The error codes of the Word conversion commands beside those of the records they read
// (types/reply_errors.hpp). Malformed session, task and file ids answer the shared output-id code,
// "agent_extract_id_invalid", as every command that names an exported output does.
#pragma once

#include <string_view>

namespace wendle::commands {

// A Word command's body ended without an answer (it threw, or no worker could run it).
inline constexpr std::string_view kConversionFailed = "conversion_failed";
// An action other than "start", "status" or "cancel" (only an internal caller can name one).
inline constexpr std::string_view kConversionActionInvalid = "conversion_action_invalid";
// A start without a Word request.
inline constexpr std::string_view kConversionRequestInvalid = "conversion_request_invalid";
// The task lists no file with the export's id and digest.
inline constexpr std::string_view kConversionNotReady = "conversion_not_ready";
// The save dialog gave no answer, or the export's digest or chosen path is malformed.
inline constexpr std::string_view kConversionExportInvalid = "conversion_export_invalid";
// The downloaded bytes are not the file the task lists.
inline constexpr std::string_view kConversionDigestMismatch = "conversion_digest_mismatch";
// A style reference that is not a .docx file, or one of more than 700,000 bytes. The front end
// words both as "too large", and callers rely on the one code.
inline constexpr std::string_view kConversionStyleTooLarge = "conversion_style_too_large";

}  // namespace wendle::commands
