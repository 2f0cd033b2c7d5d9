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

// Turns what grpc++ reports into the statuses the shell acts on. grpc++ differs from the
// transport the shell is written against in two places, and both are mended here and nowhere
// else: a reply over the receive limit comes as RESOURCE_EXHAUSTED (made OUT_OF_RANGE, so it is
// not mistaken for the sidecar's own RESOURCE_EXHAUSTED), and the client's own deadline comes as
// DEADLINE_EXCEEDED (made CANCELLED "Timeout expired", so it is not mistaken for the sidecar's
// DEADLINE_EXCEEDED). `deadline_passed` tells whether the call's deadline had run out locally.
CallStatus normalise_status(const grpc::Status& status, bool deadline_passed);

}  // namespace wendle::editor::calls
