// The status of a failed sidecar call, as the rest of the shell sees it.
#pragma once

#include <grpcpp/support/status.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace wendle::editor::grpc {

// gRPC status codes used by name in this layer and its callers.
enum StatusCode : int {
  status_ok = 0,
  status_cancelled = 1,
  status_unknown = 2,
  status_deadline_exceeded = 4,
  status_resource_exhausted = 8,
  status_out_of_range = 11,
  status_internal = 13,
  status_unavailable = 14,
  status_unauthenticated = 16,
};

// Code, diagnostic text (never shown to the front end) and the raw bytes of the
// "grpc-status-details-bin" trailer.
struct CallStatus {
  int code = status_unknown;
  std::string message;
  std::string details;
};

// Turns what grpc++ reports into the statuses the shell acts on. grpc++ differs from the
// transport the shell is written against in two places, and both are mended here and nowhere
// else: a reply over the receive limit comes as RESOURCE_EXHAUSTED (made OUT_OF_RANGE, so it is
// not mistaken for the sidecar's own RESOURCE_EXHAUSTED), and the client's own deadline comes as
// DEADLINE_EXCEEDED (made CANCELLED "Timeout expired", so it is not mistaken for the sidecar's
// DEADLINE_EXCEEDED). `deadline_passed` tells whether the call's deadline had run out locally.
CallStatus normalise_status(const ::grpc::Status& status, bool deadline_passed);

}  // namespace wendle::editor::grpc
