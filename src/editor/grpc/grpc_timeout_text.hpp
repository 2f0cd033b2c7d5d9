// The "grpc-timeout" header form of a deadline.
#pragma once

#include <chrono>
#include <string>

namespace wendle::editor::grpc {

// The whole deadline in the first of n, u, m, S, M, H whose count (rounded down) has at most
// eight digits: 3 s gives "3000000u", 100 s "100000m". A deadline beyond 99,999,999 hours is
// written with that count, the longest the header can carry.
std::string grpc_timeout_text(std::chrono::nanoseconds deadline);

}  // namespace wendle::editor::grpc
