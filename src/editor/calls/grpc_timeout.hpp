// The "grpc-timeout" header value of a call's deadline.
#pragma once

#include <chrono>
#include <string>

namespace wendle::editor::calls {

// At most eight digits and a unit ("n", "u", "m", "S", "M", "H"): the finest unit whose count
// fits, rounded up so the sidecar never sees less time than the call has. A deadline of zero or
// less is "1n" (already due).
[[nodiscard]] std::string grpc_timeout_value(std::chrono::nanoseconds timeout);

}  // namespace wendle::editor::calls
