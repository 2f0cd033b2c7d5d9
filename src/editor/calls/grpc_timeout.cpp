/*
 * Writes a duration as a gRPC timeout header value by trying units from nanoseconds up to hours.
 */
#include "editor/calls/grpc_timeout.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace wendle::editor::calls {

std::string grpc_timeout_value(std::chrono::nanoseconds timeout) {
  static constexpr std::int64_t kMaxCount = 99'999'999;
  static constexpr std::array<std::pair<std::int64_t, char>, 6> kUnits{{
      {1, 'n'},
      {1'000, 'u'},
      {1'000'000, 'm'},
      {1'000'000'000, 'S'},
      {60'000'000'000, 'M'},
      {3'600'000'000'000, 'H'},
  }};
  const std::int64_t nanos = timeout.count();
  if (nanos <= 0) return "1n";
  for (const auto& [unit_nanos, unit] : kUnits) {
    // Quotient plus remainder test rounds up without the overflow that adding to nanos first could
    // cause. 100'000'001 ns has nine digits, so it moves on to microseconds and gives "100001u".
    const std::int64_t count = nanos / unit_nanos + (nanos % unit_nanos != 0 ? 1 : 0);
    if (count <= kMaxCount) return std::to_string(count) + unit;
  }
  // Not reached: 2^63 nanoseconds are about 2.6 million hours.
  return std::to_string(kMaxCount) + 'H';
}

}  // namespace wendle::editor::calls
