// A refusal kept as its parts: the status code and message of the call and the ErrorDetail that
// travels with it. A changing operation's receipt reports the detail, so the parts are kept apart
// until the call is answered.
#pragma once

#include <grpcpp/grpcpp.h>

#include <string>

#include "kelvor/sidecar/v2/common.pb.h"

namespace wendle::standin {

struct DetailedRefusal {
  grpc::StatusCode code;
  std::string message;
  kelvor::sidecar::v2::ErrorDetail detail;
};

// A refusal whose detail has `reason`, the request id when not empty, and the field when not empty.
DetailedRefusal detailed_refusal(grpc::StatusCode code, std::string message, std::string reason,
                                 std::string request_id = {}, std::string field = {});

// INVALID_ARGUMENT "the value is not usable" with the reason "editor_request_invalid", naming the
// field of the request in the context that holds the value.
DetailedRefusal unusable_value(const kelvor::sidecar::v2::OperationContext& context,
                               std::string field);

// The status that answers the call.
grpc::Status status_of(const DetailedRefusal& refusal);

}  // namespace wendle::standin
