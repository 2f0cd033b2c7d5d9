// The status of a failed sidecar call, as the rest of the shell sees it.
#pragma once

#include <grpcpp/support/status.h>

#include <string>

namespace wendle::editor::calls {

// Code, diagnostic text (never shown to the front end) and the raw bytes of the
// "grpc-status-details-bin" trailer.
struct CallStatus {
  grpc::StatusCode code = grpc::StatusCode::UNKNOWN;
  std::string message;
  std::string details;
};

// Turns what grpc++ reports into the statuses the shell acts on: a reply over the receive limit
// comes from grpc++ as RESOURCE_EXHAUSTED and is made OUT_OF_RANGE here, so it is not mistaken for
// the sidecar's own RESOURCE_EXHAUSTED. (The client's own time limits, the other place where
// grpc++ differs, are timed by RawCall itself and reported there as CANCELLED "Timeout expired".)
[[nodiscard]] CallStatus normalise_status(const grpc::Status& status);

}  // namespace wendle::editor::calls
