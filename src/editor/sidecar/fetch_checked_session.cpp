/*
 * Settles which revision a snapshot names from the cheapest source that can answer: the caller's
 * expected revision, then the shared session cache, then a blocking request to the sidecar.
 */
#include "editor/sidecar/fetch_checked_session.hpp"

#include <shared_mutex>
#include <utility>

#include "editor/sidecar/session_table.hpp"
#include "editor/sidecar/sidecar_errors.hpp"

namespace wendle::editor::sidecar {

[[nodiscard]] base::Result<SnapshotReference> fetch_checked_session(
    const SidecarClient& client, std::string_view session_id,
    std::optional<std::string_view> expected_revision) {
  if (auto current = check_sidecar_instance(client); !current) return base::fail(current.error());
  if (expected_revision) {
    if (expected_revision->empty()) return base::fail(kRevisionInvalid);
    return SnapshotReference{std::string{session_id}, std::string{*expected_revision}};
  }
  {
    // The result gets its own copies of both strings while the lock is held, because the entry may
    // change once it is released. The inner block ends the lock before the blocking call below.
    std::shared_lock lock{client.session_cache->lock};
    auto entry = client.session_cache->sessions.find(std::string{session_id});
    if (entry != client.session_cache->sessions.end())
      return SnapshotReference{entry->second.session_id, entry->second.artifact_revision_id};
  }
  auto summary = get_session_summary(client, session_id);
  if (!summary) return base::fail(summary.error());
  return SnapshotReference{std::move(summary->session_id),
                           std::move(summary->artifact_revision_id)};
}

}  // namespace wendle::editor::sidecar
