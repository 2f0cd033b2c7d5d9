#include "standin/engine/commit_method.hpp"

#include <thread>

#include "kelvor/sidecar/v2/editing.grpc.pb.h"
#include "standin/engine/error_status.hpp"

namespace wendle::standin {
namespace {

namespace v2 = kelvor::sidecar::v2;

// What a scripted failure makes of the operation.
struct ScriptedFailure {
  grpc::Status status;
  std::optional<v2::ErrorDetail> detail;
};

// The operation itself: fails as scripted, refuses a base revision that is not the current one,
// or commits.
OperationOutcome perform_commit(SessionStore& sessions, const v2::TextCommitRequest& request,
                                const std::optional<ScriptedFailure>& failure) {
  const auto& context = request.context();
  if (failure) return OperationOutcome{failure->status, {}, failure->detail, std::nullopt};
  auto current = sessions.summary(context.snapshot().session_id());
  if (current->artifact_revision_id() != context.snapshot().artifact_revision_id()) {
    auto detail = error_detail("editor_revision_conflict", context.request_id());
    detail.set_expected_revision(context.snapshot().artifact_revision_id());
    detail.set_actual_revision(current->artifact_revision_id());
    return OperationOutcome{detailed_status(grpc::StatusCode::FAILED_PRECONDITION,
                                            "the base revision is not the current one", detail),
                            {},
                            detail,
                            std::nullopt};
  }
  v2::SessionSummary summary = sessions.commit(context.snapshot().session_id());
  v2::DtoEditorTextCommitResult result;
  result.set_can_undo(true);
  result.set_can_redo(false);
  result.set_artifact_revision_id(summary.artifact_revision_id());
  result.set_model_revision(summary.model_revision());
  result.set_file_size(summary.file_size());
  return OperationOutcome{grpc::Status::OK, result.SerializeAsString(), std::nullopt,
                          summary.artifact_revision_id()};
}

grpc::Status answer(const OperationOutcome& outcome, v2::DtoEditorTextCommitResult& reply) {
  if (outcome.status.ok()) reply.ParseFromString(outcome.reply);
  return outcome.status;
}

}  // namespace

void add_commit_method(MethodTable& table, std::shared_ptr<SessionStore> sessions,
                       std::shared_ptr<OperationLog> operations, base::WorkerPool& background) {
  auto body = [sessions, operations, &background](const v2::TextCommitRequest& request,
                                                  const CallScript& script,
                                                  v2::DtoEditorTextCommitResult& reply) {
    const auto& context = request.context();
    if (context.request_id().empty()) {
      return refusal(grpc::StatusCode::INVALID_ARGUMENT, "the request carries no request id",
                     "editor_request_invalid", {}, "context.request_id");
    }
    if (!sessions->summary(context.snapshot().session_id())) {
      return refusal(grpc::StatusCode::NOT_FOUND, "no such session", "editor_session_not_found",
                     context.request_id());
    }
    OperationKey key{context.snapshot().session_id(), kCommitMethodKey, context.request_id()};
    auto begun = operations->begin(key, request.SerializeAsString());
    if (!begun) return begun.error();
    if (*begun) return answer(**begun, reply);

    std::optional<ScriptedFailure> failure;
    if (script.status) failure = ScriptedFailure{*script.status, script.error_detail};
    auto run = [sessions, operations, key, request, failure, perform = script.perform] {
      // The operation runs on even when its call is cancelled meanwhile.
      std::this_thread::sleep_for(perform);
      OperationOutcome outcome = perform_commit(*sessions, request, failure);
      operations->finish(key, outcome);
      return outcome;
    };
    if (script.perform.count() > 0 && script.lose_reply) {
      // The reply is lost at once, while the operation still runs.
      if (background.submit([run] { run(); })) return grpc::Status::OK;
    }
    return answer(run(), reply);
  };
  table.emplace(path_of<v2::EditingService>("Commit"),
                scripted_method<v2::TextCommitRequest, v2::DtoEditorTextCommitResult>(
                    std::move(body), /*runs_scripted_status=*/true));
}

}  // namespace wendle::standin
