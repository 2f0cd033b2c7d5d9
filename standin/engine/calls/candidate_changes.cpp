/*
 * Builds the reply to a preview and turns a stored candidate into a session's next revision. The
 * preview id in that reply is what a later commit names to find the candidate again. A commit
 * passes only if the candidate's base, the revision named in the request and the session's current
 * revision agree.
 */
#include "standin/engine/calls/candidate_changes.hpp"

#include "standin/engine/protocol/detailed_refusal.hpp"
#include "standin/engine/sessions/revision_check.hpp"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

Change<v2::DtoEditorTextPreviewResult> preview_change(const Candidate& candidate) {
  v2::DtoEditorTextPreviewResult reply;
  reply.set_preview_id(candidate.preview_id);
  reply.set_candidate_artifact_revision_id(candidate.candidate_revision_id);
  reply.set_file_size(candidate.revision.content->size());
  reply.set_verification_status("pass");
  reply.mutable_verification_issues();
  reply.mutable_adaptations();
  reply.set_schema_version(2);
  // Carries no artifact revision id, since a preview makes no revision for the receipt to name.
  return reply_only(std::move(reply));
}

std::expected<HistoryStep, ChangeRefusal> commit_named_candidate(
    SessionStore& sessions, const CandidateStore& candidates, const v2::OperationContext& context,
    const std::string& preview_id, CandidateKind kind, const std::string& field) {
  auto candidate = candidates.find(context.snapshot().session_id(), preview_id);
  // The text commit is the commit that layer previews share as well.
  const bool shared =
      kind == CandidateKind::text && candidate && candidate->kind == CandidateKind::layer;
  // The sharing goes one way: a text commit takes a layer candidate, but a layer commit refuses a
  // text one. A wrong kind is answered like an unknown id.
  if (!candidate || (candidate->kind != kind && !shared)) {
    return std::unexpected(detailed_refusal(
        grpc::StatusCode::NOT_FOUND, "no such preview of this session for this commit",
        "editor_preview_not_found", context.request_id(), field));
  }
  // A candidate made on another revision would undo whatever changed since.
  if (candidate->base_revision_id != context.snapshot().artifact_revision_id()) {
    auto refused = revision_conflict_refusal(context, candidate->base_revision_id);
    refused.detail.set_field(field);
    return std::unexpected(refused);
  }
  // The request's revision is passed on so that the store can refuse if the session has moved. A
  // candidate made on r1 and a request naming r1 pass the check above, yet conflict here once the
  // session is at r2.
  auto step = sessions.commit_revision(context.snapshot().session_id(),
                                       context.snapshot().artifact_revision_id(),
                                       candidate->revision, candidate->action);
  if (!step) {
    return std::unexpected(revision_conflict_refusal(context, step.error().current_revision));
  }
  return std::move(*step);
}

}  // namespace wendle::standin
