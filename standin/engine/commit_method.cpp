/*
 * Registers the commit as a changing method whose body asks the session store for a new revision
 * and turns the step it gets back into the reply. The session and the revision the client expects
 * both come from the snapshot in the request's context.
 */
#include "standin/engine/commit_method.hpp"

#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "standin/engine/revision_check.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

ChangeOutcome<v2::DtoEditorTextCommitResult> perform_commit(SessionStore& sessions,
                                                            const v2::TextCommitRequest& request) {
  const auto& context = request.context();
  auto step = sessions.commit_text(context.snapshot().session_id(),
                                   context.snapshot().artifact_revision_id());
  // A refused commit carries the store's current revision, which goes into the refusal beside the
  // client's own context.
  if (!step)
    return std::unexpected(revision_conflict_refusal(context, step.error().current_revision));
  const v2::SessionSummary& summary = step->summary;
  v2::DtoEditorTextCommitResult result;
  result.set_can_undo(step->can_undo);
  result.set_can_redo(step->can_redo);
  result.set_artifact_revision_id(summary.artifact_revision_id());
  result.set_model_revision(summary.model_revision());
  result.set_file_size(summary.file_size());
  // The revision id is read from the summary, not from the result, which is moved in the same
  // expression.
  return Change<v2::DtoEditorTextCommitResult>{std::move(result), summary.artifact_revision_id()};
}

}  // namespace

void add_commit_method(MethodTable& table, std::shared_ptr<SessionStore> sessions,
                       const ChangingStores& stores) {
  // The body holds its own shared pointer, so the session store lives as long as the registered
  // method.
  add_changing_method<v2::EditingService, v2::TextCommitRequest, v2::DtoEditorTextCommitResult>(
      table, "Commit", stores, [sessions](const v2::TextCommitRequest& request) {
        return perform_commit(*sessions, request);
      });
}

}  // namespace wendle::standin
