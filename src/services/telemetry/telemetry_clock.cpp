/*
 * Converts a system clock reading into whole seconds since 1970 or into RFC 3339 text. Neither
 * function reports an error: a time it cannot represent becomes 0 in one and the epoch text in the
 * other.
 */
#include "services/telemetry/telemetry_clock.hpp"

#include <algorithm>
#include <cstdio>

namespace wendle::services::telemetry {
namespace {

using namespace std::chrono;

constexpr char kEpochText[] = "1970-01-01T00:00:00Z";

}  // namespace

std::int64_t unix_seconds(system_clock::time_point time) {
  // duration_cast truncates toward zero, so half a second before 1970 is already 0; max catches a
  // full second or more before it.
  return std::max<std::int64_t>(0, duration_cast<seconds>(time.time_since_epoch()).count());
}

std::string rfc3339_utc(system_clock::time_point time) {
  const auto nanos = time_point_cast<nanoseconds>(time);
  // floor, unlike a truncating cast, keeps the time of day non-negative before 1970: one second
  // before the epoch falls on 1969-12-31 at 23:59:59.
  const auto day = floor<days>(nanos);
  const year_month_day date(day);
  const int year_number = static_cast<int>(date.year());
  if (year_number < 0 || year_number > 9999) return kEpochText;
  const hh_mm_ss clock(nanos - day);

  char text[48];
  int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", year_number,
                             static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                             static_cast<int>(clock.hours().count()),
                             static_cast<int>(clock.minutes().count()),
                             static_cast<int>(clock.seconds().count()));
  std::string out(text, static_cast<std::size_t>(length));
  if (const auto fraction = clock.subseconds().count(); fraction != 0) {
    // Padding to nine digits keeps the place value: 5000000 ns becomes ".005000000" and is then
    // trimmed to ".005". As the fraction is not zero, the trimming stops at a digit before it
    // reaches the point.
    length = std::snprintf(text, sizeof text, ".%09lld", static_cast<long long>(fraction));
    std::string digits(text, static_cast<std::size_t>(length));
    while (digits.back() == '0') digits.pop_back();
    out += digits;
  }
  return out + "Z";
}

}  // namespace wendle::services::telemetry
