/*
 * Checks a snapshot reference against the session store in two lookups, session first and revision
 * second, and passes on the page count stored with the revision.
 */
#include "standin/engine/sessions/snapshot_check.hpp"

#include "standin/engine/protocol/error_status.hpp"

namespace wendle::standin {

std::expected<std::uint32_t, grpc::Status> kept_snapshot_page_count(
    const SessionStore& sessions, const kelvor::sidecar::v2::SnapshotRef& snapshot) {
  auto summary = sessions.summary(snapshot.session_id());
  if (!summary) {
    return std::unexpected(
        refusal(grpc::StatusCode::NOT_FOUND, "no such session", "editor_session_not_found"));
  }
  // `kept` gives none for an unknown session too, so only the earlier lookup lets this failure
  // mean the revision alone.
  auto kept = sessions.kept(snapshot.session_id(), snapshot.artifact_revision_id());
  if (!kept) {
    return std::unexpected(refusal(grpc::StatusCode::NOT_FOUND, "no such revision",
                                   "editor_revision_not_found", {}, "snapshot"));
  }
  return kept->page_count;
}

}  // namespace wendle::standin
