// The status of a failed sidecar call, as the rest of the shell sees it.
#pragma once

#include <grpcpp/support/status.h>

#include <cstddef>
#include <string>

namespace wendle::editor::calls {

// Which message of a call gRPC refused for its size, if any: the user is told what was too large
// rather than that the outcome is unknown.
enum class OversizedMessage { none, request, reply };

// Code, diagnostic text (never shown to the front end) and the raw bytes of the
// "grpc-status-details-bin" trailer.
struct CallStatus {
  grpc::StatusCode code = grpc::StatusCode::UNKNOWN;
  std::string message;
  std::string details;
  OversizedMessage oversized = OversizedMessage::none;
};

// Turns what grpc++ reports into the statuses the shell acts on: a message over a size limit
// comes from grpc++ as RESOURCE_EXHAUSTED and is made OUT_OF_RANGE here, so it is not mistaken for
// the sidecar's own RESOURCE_EXHAUSTED, and is marked with the message it was. gRPC words the
// refusal of a reply over our receive limit and the engine's refusal of a request over its own
// alike ("Received message larger than max (N vs. M)"); the size N tells them apart, since the
// call knows the `request_bytes` it sent. (The client's own time limits, the other place where
// grpc++ differs, are timed by RawCall itself and reported there as CANCELLED "Timeout expired".)
[[nodiscard]] CallStatus normalise_status(const grpc::Status& status, std::size_t request_bytes);

}  // namespace wendle::editor::calls
