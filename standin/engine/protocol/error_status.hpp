// Failed statuses as the protocol carries them: the code and message, and an ErrorDetail packed
// into an RpcStatus that travels as the "grpc-status-details-bin" trailer.
#pragma once

#include <grpcpp/grpcpp.h>

#include <string>

#include "kelvor/sidecar/v2/common.pb.h"

namespace wendle::standin {

// An ErrorDetail with its reason code and, when not empty, the request id it belongs to.
kelvor::sidecar::v2::ErrorDetail error_detail(std::string reason_code, std::string request_id = {});

// The encoded RpcStatus {code, message, details: [Any(detail)]}.
std::string encoded_status_details(grpc::StatusCode code, const std::string& message,
                                   const kelvor::sidecar::v2::ErrorDetail& detail);

// A failed status that carries `detail` in its details.
grpc::Status detailed_status(grpc::StatusCode code, std::string message,
                             const kelvor::sidecar::v2::ErrorDetail& detail);

// The engine's own refusals: a detail with the reason code and, when not empty, the request id
// and the name of the argument field concerned (never its value).
grpc::Status refusal(grpc::StatusCode code, std::string message, std::string reason,
                     std::string request_id = {}, std::string field = {});

}  // namespace wendle::standin
