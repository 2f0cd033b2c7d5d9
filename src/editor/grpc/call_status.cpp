/*
 * Copies the reported status and rewrites it only when the details are empty and the text matches,
 * so a status with details of its own passes through unchanged.
 */
#include "editor/grpc/call_status.hpp"

#include <string_view>

namespace wendle::editor::grpc {

CallStatus normalise_status(const ::grpc::Status& status, bool deadline_passed) {
  CallStatus result{static_cast<int>(status.error_code()), status.error_message(),
                    status.error_details()};
  const std::string_view message = result.message;
  if (result.code == status_resource_exhausted && result.details.empty() &&
      message.starts_with("Received message larger than max")) {
    result.code = status_out_of_range;
  } else if (result.code == status_deadline_exceeded && result.details.empty() && deadline_passed &&
             message == "Deadline Exceeded") {
    result.code = status_cancelled;
    // `message` views this string, so it must not be read after this assignment.
    result.message = "Timeout expired";
  }
  return result;
}

}  // namespace wendle::editor::grpc
