// An agent extract saved where the user chooses, or cancelled. The export shows the save dialog
// first; then it checks its arguments and the target, fetches the candidate's file from the
// sidecar (120 s), compares its SHA-256 with the digest the front end passed, writes it whole
// through a temporary file, and reports the write's outcome back to the sidecar (15 s). Nothing is
// written, and nothing reported, unless the bytes are the candidate's; the session's own document
// is never a target.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "commands/command_frame.hpp"
#include "types/agent_records.hpp"

namespace wendle::commands {

inline constexpr std::chrono::seconds kAgentExtractConfirmDeadline{120};
inline constexpr std::chrono::seconds kAgentExtractReportDeadline{15};

// None when the user closed the dialog without a choice (then nothing is checked or sent).
// Errors, in this order: "agent_extract_path_invalid" (the dialog failed, or gave a path that is
// not UTF-8), "agent_extract_id_invalid" (either id), "agent_extract_digest_mismatch" (a digest
// that is not 64 lower-case hexadecimal digits), the codes of validate_export_pdf_path,
// "editor_source_state_poisoned", "agent_extract_source_path_forbidden" (the target is the
// session's document, in whatever form), "agent_extract_id_invalid" (an output id holding "_"),
// the sidecar start's and the router's codes, "agent_extract_digest_mismatch" (the fetched bytes
// are another file), and the codes of write_export_file (after the report "failed"). A report the
// sidecar does not take is exportRecorded false, never an error. Blocks: worker threads only.
[[nodiscard]] base::Result<std::optional<types::AgentExtractExportResult>> export_agent_extract(
    app::Application& app, const SidecarAccess& sidecar, std::string_view session_id,
    std::string_view output_id, std::string_view sha256);

// Asks the sidecar to cancel the candidate (15 s); its answer is not read.
// "agent_extract_id_invalid" for either id (an output id holding "_" too), before anything is sent;
// the sidecar start's and the router's codes pass through. Blocks: worker threads only.
[[nodiscard]] base::Result<> cancel_agent_extract(const SidecarAccess& sidecar,
                                                  std::string_view session_id,
                                                  std::string_view output_id);

}  // namespace wendle::commands
