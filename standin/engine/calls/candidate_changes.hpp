// What previews answer and what commits do with the candidates of the shared store. Every kind of
// preview (page, text, unicode, layer) answers the same preview result, and every commit takes a
// named candidate of its own kind, made on the current revision, into the next revision.
#pragma once

#include <expected>
#include <string>

#include "kelvor/sidecar/v2/common.pb.h"
#include "kelvor/sidecar/v2/models.pb.h"
#include "standin/engine/calls/changing_method.hpp"
#include "standin/engine/sessions/candidate_store.hpp"
#include "standin/engine/sessions/session_store.hpp"

namespace wendle::standin {

// The reply of a preview that registered `candidate`: it passed verification and changes nothing
// until a commit takes it.
Change<kelvor::sidecar::v2::DtoEditorTextPreviewResult> preview_change(const Candidate& candidate);

// Makes the candidate `preview_id` of `kind` the session's next revision. Refused as
// "editor_preview_not_found" (naming `field`) when the session has no such candidate of that kind
// (a text commit takes a layer candidate too),
// and as a revision conflict when it was made on another revision than the current one.
std::expected<HistoryStep, ChangeRefusal> commit_named_candidate(
    SessionStore& sessions, const CandidateStore& candidates,
    const kelvor::sidecar::v2::OperationContext& context, const std::string& preview_id,
    CandidateKind kind, const std::string& field);

// The commit result of `step` (page and text commits answer the same members).
template <class Reply>
Change<Reply> commit_change(const HistoryStep& step) {
  Reply reply;
  reply.set_can_undo(step.can_undo);
  reply.set_can_redo(step.can_redo);
  reply.set_artifact_revision_id(step.summary.artifact_revision_id());
  reply.set_model_revision(step.summary.model_revision());
  reply.set_file_size(step.summary.file_size());
  return Change<Reply>{std::move(reply), step.summary.artifact_revision_id()};
}

}  // namespace wendle::standin
