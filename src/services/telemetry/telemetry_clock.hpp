// The two readings of the clock that a queued event carries.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace wendle::services::telemetry {

// Whole seconds since 1970-01-01T00:00:00Z; 0 for any earlier time.
std::int64_t unix_seconds(std::chrono::system_clock::time_point time);

// UTC in RFC 3339: "2024-05-01T08:30:15Z", with "." and the nanoseconds (trailing zeros dropped)
// before the "Z" when they are not zero. A year outside 0..9999 gives "1970-01-01T00:00:00Z".
std::string rfc3339_utc(std::chrono::system_clock::time_point time);

}  // namespace wendle::services::telemetry
