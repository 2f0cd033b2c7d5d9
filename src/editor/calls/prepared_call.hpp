// A request ready for the wire: the message, the call's metadata and its deadline.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/calls/in_flight_work.hpp"

namespace wendle::editor::calls {

// Ordered header entries; made by the sidecar client's call preparation.
using CallMetadata = std::vector<std::pair<std::string, std::string>>;

template <class Request>
struct PreparedCall {
  // "authorization" and "x-sidecar-instance", in that order.
  CallMetadata metadata;
  Request message;
  // Sent as "grpc-timeout"; the client itself gives the call up at the deadline before the
  // response head, and at the deadline plus kCallDeadlineGrace (raw_call.hpp) after it.
  std::chrono::nanoseconds deadline{};
  // Where the call registers while it is on the wire; none: it cannot be cancelled from outside.
  std::shared_ptr<InFlightWork> in_flight;
};

}  // namespace wendle::editor::calls
