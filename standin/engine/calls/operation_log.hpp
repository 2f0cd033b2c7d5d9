// The engine's operation log: one receipt per changing call, under its session, method key and
// request id, so that a client whose reply was lost can ask what became of the operation.
#pragma once

#include <grpcpp/grpcpp.h>

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "base/latch.hpp"
#include "kelvor/sidecar/v2/common.pb.h"
#include "kelvor/sidecar/v2/tasks.pb.h"

namespace wendle::standin {

struct OperationKey {
  std::string session_id;
  std::string method;
  std::string request_id;
  friend auto operator<=>(const OperationKey&, const OperationKey&) = default;
};

// How an operation ended: its answer (a status, and the encoded reply when it succeeded) and what
// its receipt reports.
struct OperationOutcome {
  grpc::Status status;
  std::string reply;
  std::optional<kelvor::sidecar::v2::ErrorDetail> error;
  std::optional<std::string> artifact_revision_id;
  // The task the operation started, for the operations that start one.
  std::optional<std::string> task_id;
};

class OperationLog {
 public:
  // Registers a running operation. When the key is known already (the same call sent again), waits
  // until that operation has ended and gives its outcome instead; the same request id with other
  // request bytes is refused with INVALID_ARGUMENT and a detail.
  std::expected<std::optional<OperationOutcome>, grpc::Status> begin(const OperationKey& key,
                                                                     const std::string& request);

  // Ends a running operation.
  void finish(const OperationKey& key, OperationOutcome outcome);

  // The receipt that GetOperation answers: the entry of the session with this request id (and
  // method key, when one is given). No entry, or several for an empty method key, is
  // OPERATION_UNKNOWN.
  kelvor::sidecar::v2::OperationReceipt receipt(const kelvor::sidecar::v2::OperationRef& ref) const;

 private:
  struct Entry {
    std::string request;
    // Set once the operation has ended; a repeated request waits on it outside the log's lock.
    std::shared_ptr<base::Latch<OperationOutcome>> outcome;
  };

  mutable std::mutex mutex_;
  std::map<OperationKey, Entry> entries_;
};

}  // namespace wendle::standin
