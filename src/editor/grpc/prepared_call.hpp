// A request ready for the wire: the message and the call's metadata.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace wendle::editor::grpc {

// Ordered header entries; made by the sidecar client's call preparation.
using CallMetadata = std::vector<std::pair<std::string, std::string>>;

template <class Request>
struct PreparedCall {
  // "authorization", "x-sidecar-instance" and "grpc-timeout", in that order.
  CallMetadata metadata;
  Request message;
  // The deadline that "grpc-timeout" states. grpc++ writes that header itself from the call's
  // deadline, so the runner hands this to grpc++ rather than the header text.
  std::chrono::nanoseconds deadline{};
};

}  // namespace wendle::editor::grpc
