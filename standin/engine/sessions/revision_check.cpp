/*
 * Compares the revision a call was based on with the session's current one, and builds the refusal
 * that carries both ids, so the client can see what it missed.
 */
#include "standin/engine/sessions/revision_check.hpp"

namespace wendle::standin {

DetailedRefusal revision_conflict_refusal(const kelvor::sidecar::v2::OperationContext& context,
                                          const std::string& actual) {
  auto refused = detailed_refusal(grpc::StatusCode::FAILED_PRECONDITION,
                                  "the base revision is not the current one",
                                  "editor_revision_conflict", context.request_id());
  refused.detail.set_expected_revision(context.snapshot().artifact_revision_id());
  refused.detail.set_actual_revision(actual);
  return refused;
}

std::optional<DetailedRefusal> revision_conflict(
    const SessionStore& sessions, const kelvor::sidecar::v2::OperationContext& context) {
  // The store's lock is released once this copy is made, so a commit may still come in between;
  // `commit_revision` therefore compares again under its own lock. An unknown session counts as
  // having an empty current id.
  auto current = sessions.summary(context.snapshot().session_id());
  std::string actual = current ? current->artifact_revision_id() : std::string();
  if (actual == context.snapshot().artifact_revision_id()) return std::nullopt;
  return revision_conflict_refusal(context, actual);
}

}  // namespace wendle::standin
