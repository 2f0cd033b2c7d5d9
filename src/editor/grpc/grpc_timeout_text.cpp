/*
 * Writes a deadline as gRPC timeout text by walking a table of units from finest to coarsest and
 * returning at the first count that fits.
 */
#include "editor/grpc/grpc_timeout_text.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace wendle::editor::grpc {

std::string grpc_timeout_text(std::chrono::nanoseconds deadline) {
  constexpr std::int64_t largest = 99'999'999;
  constexpr std::array<std::pair<std::int64_t, char>, 6> units{{{1, 'n'},
                                                                {1'000, 'u'},
                                                                {1'000'000, 'm'},
                                                                {1'000'000'000, 'S'},
                                                                {60'000'000'000, 'M'},
                                                                {3'600'000'000'000, 'H'}}};
  // A negative deadline counts as zero and gives "0n".
  const std::int64_t nanoseconds = deadline.count() < 0 ? 0 : deadline.count();
  for (const auto& [scale, letter] : units) {
    // Division truncates, so the text never overstates the deadline: 100,000,000 ns is one past
    // the limit and becomes "100000u".
    const std::int64_t count = nanoseconds / scale;
    if (count <= largest) return std::to_string(count) + letter;
  }
  return std::to_string(largest) + 'H';
}

}  // namespace wendle::editor::grpc
