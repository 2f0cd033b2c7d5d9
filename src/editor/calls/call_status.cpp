#include "editor/calls/call_status.hpp"

#include <string_view>

namespace wendle::editor::calls {

CallStatus normalise_status(const grpc::Status& status) {
  CallStatus result{status.error_code(), status.error_message(), status.error_details()};
  const std::string_view message = result.message;
  if (result.code == grpc::StatusCode::RESOURCE_EXHAUSTED && result.details.empty() &&
      message.starts_with("Received message larger than max")) {
    result.code = grpc::StatusCode::OUT_OF_RANGE;
  }
  return result;
}

}  // namespace wendle::editor::calls
