/*
 * Serializes an ErrorDetail inside an RpcStatus and gives those bytes to grpc::Status as its error
 * details, so a failure carries its code and message twice: on the status itself and within the
 * details. Refusals given as plain strings are first made into a detail and then take the same
 * path.
 */
#include "standin/engine/protocol/error_status.hpp"

namespace wendle::standin {

namespace v2 = kelvor::sidecar::v2;

v2::ErrorDetail error_detail(std::string reason_code, std::string request_id) {
  v2::ErrorDetail detail;
  detail.set_reason_code(std::move(reason_code));
  if (!request_id.empty()) detail.set_request_id(std::move(request_id));
  return detail;
}

std::string encoded_status_details(grpc::StatusCode code, const std::string& message,
                                   const v2::ErrorDetail& detail) {
  v2::RpcStatus status;
  // RpcStatus holds the code as a plain integer: INVALID_ARGUMENT becomes 3.
  status.set_code(static_cast<int>(code));
  status.set_message(message);
  // PackFrom names the type "type.googleapis.com/kelvor.sidecar.v2.ErrorDetail", which is what
  // the shell looks for: a URL ending in "/kelvor.sidecar.v2.ErrorDetail".
  status.add_details()->PackFrom(detail);
  return status.SerializeAsString();
}

grpc::Status detailed_status(grpc::StatusCode code, std::string message,
                             const v2::ErrorDetail& detail) {
  // Encoded first, because the next line moves from `message`.
  std::string details = encoded_status_details(code, message, detail);
  return grpc::Status(code, std::move(message), std::move(details));
}

grpc::Status refusal(grpc::StatusCode code, std::string message, std::string reason,
                     std::string request_id, std::string field) {
  auto detail = error_detail(std::move(reason), std::move(request_id));
  if (!field.empty()) detail.set_field(std::move(field));
  return detailed_status(code, std::move(message), detail);
}

}  // namespace wendle::standin
