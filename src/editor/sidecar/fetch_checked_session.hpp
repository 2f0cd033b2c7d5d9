// Which revision of a session's document a byte read is to use.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::sidecar {

inline constexpr std::chrono::seconds kGetSessionDeadline{15};

// The (session id, artifact revision id) pair of a ReadArtifactRequest's snapshot.
struct SnapshotReference {
  std::string session_id;
  std::string artifact_revision_id;

  bool operator==(const SnapshotReference&) const = default;
};

// An expected revision is taken as given (empty: "editor_revision_invalid"); without one the
// session cache answers, and only a miss asks the sidecar (GetSession, 15 s), whose answer is
// checked against the cache and recorded: "editor_response_stale" for an older model revision or
// for an answer about another session than the one asked for, "editor_revision_conflict" for the
// same model revision at another artifact revision. Neither lock is held across the call.
// Blocks; worker threads only.
[[nodiscard]] base::Result<SnapshotReference> fetch_checked_session(
    const SidecarClient& client, std::string_view session_id,
    std::optional<std::string_view> expected_revision);

}  // namespace wendle::editor::sidecar
