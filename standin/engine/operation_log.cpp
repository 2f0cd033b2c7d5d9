/*
 * Keeps one entry per operation key, so that a repeated request gets the first run's outcome
 * instead of running again. An empty optional from begin tells the caller to do the work and then
 * call finish with the same key; a repeat blocks until that happens. One mutex guards the entries,
 * and receipt reports on them without waiting for an outcome.
 */
#include "standin/engine/operation_log.hpp"

#include "standin/engine/error_status.hpp"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

std::expected<std::optional<OperationOutcome>, grpc::Status> OperationLog::begin(
    const OperationKey& key, const std::string& request) {
  std::unique_lock lock(mutex_);
  // try_emplace leaves an existing entry untouched, so the comparison below is with the first
  // request.
  auto [entry, fresh] = entries_.try_emplace(key, Entry{request, std::nullopt});
  if (fresh) return std::optional<OperationOutcome>();
  if (entry->second.request != request) {
    return std::unexpected(
        refusal(grpc::StatusCode::INVALID_ARGUMENT, "the request id was used with another input",
                "editor_request_id_reused", key.request_id, "context.request_id"));
  }
  // Map entries stay where they are, so the iterator survives the wait.
  finished_.wait(lock, [&] { return entry->second.outcome.has_value(); });
  return entry->second.outcome;
}

void OperationLog::finish(const OperationKey& key, OperationOutcome outcome) {
  {
    std::lock_guard lock(mutex_);
    // at throws when begin has made no entry for this key.
    entries_.at(key).outcome = std::move(outcome);
  }
  finished_.notify_all();
}

v2::OperationReceipt OperationLog::receipt(const v2::OperationRef& ref) const {
  v2::OperationReceipt receipt;
  receipt.set_request_id(ref.request_id());
  std::lock_guard lock(mutex_);
  const Entry* match = nullptr;
  int matches = 0;
  for (const auto& [key, entry] : entries_) {
    if (key.session_id != ref.session_id() || key.request_id != ref.request_id()) continue;
    if (!ref.method().empty() && key.method != ref.method()) continue;
    match = &entry;
    ++matches;
  }
  // A ref without a method can match several entries: one request id used with two methods gives
  // matches == 2, which is reported as unknown.
  if (matches != 1) {
    receipt.set_state(v2::OPERATION_UNKNOWN);
    return receipt;
  }
  if (!match->outcome) {
    receipt.set_state(v2::OPERATION_RUNNING);
  } else if (match->outcome->status.ok()) {
    receipt.set_state(v2::OPERATION_COMPLETED);
    if (match->outcome->artifact_revision_id) {
      receipt.set_artifact_revision_id(*match->outcome->artifact_revision_id);
    }
  } else {
    receipt.set_state(v2::OPERATION_FAILED);
    if (match->outcome->error) *receipt.mutable_error() = *match->outcome->error;
  }
  if (match->outcome && match->outcome->task_id) receipt.set_task_id(*match->outcome->task_id);
  return receipt;
}

}  // namespace wendle::standin
