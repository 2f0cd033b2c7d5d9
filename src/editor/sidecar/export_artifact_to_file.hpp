// Saving a session's document: the bytes of its current revision, streamed from the sidecar into
// a temporary file beside the target, checked piece by piece and against their digest, synced,
// and put in the target's place only while the session still is at that revision.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "editor/sidecar/ensure_sidecar_client.hpp"
#include "editor/sidecar/sidecar_manager_state.hpp"

namespace wendle::editor::sidecar {

// The time the sidecar is given for the document's stream.
inline constexpr std::chrono::seconds kArtifactReadDeadline{120};

// Writes the session's document (the revision the checked session fetch gives) to `target`,
// replacing a file there (whose permissions it keeps, platform::FileReplacement), through
// ".pdf-export-<32 hex>.tmp" in the target's folder: each piece
// is checked as it arrives (ArtifactStream), then written and hashed on the setup's blocking pool
// while the next ones are received (BackgroundFileWriter, one write in flight); the whole
// document is never held. The file is renamed over the target only after the stream ended complete,
// the digest matched, the file was synced and a second checked fetch still gives the same session
// and revision; on every other way out the temporary file is removed and the target keeps its
// content. The number of bytes written (the document's size), or the errors of
// ensure_sidecar_client and fetch_checked_session, "editor_export_directory_missing" (no parent
// folder), "editor_export_temp_create_failed", the call's status_error_code (a lost connection
// as "editor_export_interrupted:reason_code=sidecar_transport_outcome_unknown"),
// "sidecar_instance_changed", "sidecar_bytes_sequence_invalid", "sidecar_bytes_identity_mismatch",
// "sidecar_bytes_metadata_missing", "sidecar_bytes_incomplete", "sidecar_bytes_digest_mismatch",
// "editor_export_write_failed", "editor_response_stale" (the session moved on meanwhile),
// "editor_export_replace_failed". A stream that stalls ends at `read_deadline` plus the call
// layer's grace (tests shorten it). Blocks; worker threads only.
[[nodiscard]] base::Result<std::uint64_t> export_artifact_to_file(
    SidecarManagerState& state, const SidecarStartSetup& setup, std::string_view session_id,
    const std::filesystem::path& target,
    std::chrono::nanoseconds read_deadline = kArtifactReadDeadline);

}  // namespace wendle::editor::sidecar
