// The time left that the engine can read on a call the shell sent with a given deadline.
#pragma once

#include <chrono>

namespace wendle::test {

// The most time left that the engine can read on a call sent with the deadline `sent`. gRPC's
// core turns the "grpc-timeout" the shell writes into a time point and writes it anew when the
// header goes out, as the time left rounded up to its coarser units (10 ms from 1 s, 100 ms
// from 10 s, whole seconds from 100 s); the moment it reads for "now" there may lag the one it
// read for the time point (each thread keeps its own), so on a busy machine the time left can be
// a little over `sent` and is then rounded up by one whole unit: 120 s arrive as 121 s.
inline std::chrono::milliseconds grpc_deadline_ceiling(std::chrono::milliseconds sent) {
  using std::chrono::milliseconds;
  const milliseconds unit = sent < std::chrono::seconds(1)     ? milliseconds(1)
                            : sent < std::chrono::seconds(10)  ? milliseconds(10)
                            : sent < std::chrono::seconds(100) ? milliseconds(100)
                                                               : milliseconds(1000);
  return sent + unit;
}

// grpc_deadline_ceiling in whole milliseconds, for the engine's call log.
inline long long grpc_deadline_ceiling_ms(long long sent_ms) {
  return grpc_deadline_ceiling(std::chrono::milliseconds(sent_ms)).count();
}

}  // namespace wendle::test
