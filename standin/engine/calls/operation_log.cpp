/*
 * Keeps one entry per operation key, so that a call sent again gets the first one's outcome
 * instead of running twice. begin adds the entry with an unset latch, finish sets that latch, and
 * receipt reads it without waiting. A begin that returns an empty optional must be followed by a
 * finish for the same key, or repeats of the call wait forever.
 */
#include "standin/engine/calls/operation_log.hpp"

#include "standin/engine/protocol/error_status.hpp"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

std::expected<std::optional<OperationOutcome>, grpc::Status> OperationLog::begin(
    const OperationKey& key, const std::string& request) {
  std::shared_ptr<base::Latch<OperationOutcome>> first;
  {
    std::lock_guard lock(mutex_);
    auto [entry, fresh] = entries_.try_emplace(
        key, Entry{request, std::make_shared<base::Latch<OperationOutcome>>()});
    if (fresh) return std::optional<OperationOutcome>();
    if (entry->second.request != request) {
      return std::unexpected(
          refusal(grpc::StatusCode::INVALID_ARGUMENT, "the request id was used with another input",
                  "editor_request_id_reused", key.request_id, "context.request_id"));
    }
    // The shared latch is waited on after the lock is released, since finish takes the same lock
    // to find it.
    first = entry->second.outcome;
  }
  return std::optional<OperationOutcome>(first->wait());
}

void OperationLog::finish(const OperationKey& key, OperationOutcome outcome) {
  std::shared_ptr<base::Latch<OperationOutcome>> latch;
  {
    std::lock_guard lock(mutex_);
    // at throws for a key that begin never registered.
    latch = entries_.at(key).outcome;
  }
  latch->set(std::move(outcome));
}

v2::OperationReceipt OperationLog::receipt(const v2::OperationRef& ref) const {
  v2::OperationReceipt receipt;
  receipt.set_request_id(ref.request_id());
  std::lock_guard lock(mutex_);
  std::optional<OperationOutcome> outcome;
  int matches = 0;
  for (const auto& [key, entry] : entries_) {
    if (key.session_id != ref.session_id() || key.request_id != ref.request_id()) continue;
    if (!ref.method().empty() && key.method != ref.method()) continue;
    outcome = entry.outcome->peek();
    ++matches;
  }
  // With no method given, two methods that used the same request id make two matches, and neither
  // can be picked.
  if (matches != 1) {
    receipt.set_state(v2::OPERATION_UNKNOWN);
    return receipt;
  }
  if (!outcome) {
    receipt.set_state(v2::OPERATION_RUNNING);
  } else if (outcome->status.ok()) {
    receipt.set_state(v2::OPERATION_COMPLETED);
    if (outcome->artifact_revision_id) {
      receipt.set_artifact_revision_id(*outcome->artifact_revision_id);
    }
  } else {
    receipt.set_state(v2::OPERATION_FAILED);
    if (outcome->error) *receipt.mutable_error() = *outcome->error;
  }
  // A failed operation reports its task as well.
  if (outcome && outcome->task_id) receipt.set_task_id(*outcome->task_id);
  return receipt;
}

}  // namespace wendle::standin
