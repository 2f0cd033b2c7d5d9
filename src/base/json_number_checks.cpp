/*
 * Sorts numbers by the kind they are held as (unsigned, signed or float) before reading them,
 * since each kind needs its own range check ahead of a conversion.
 */
#include "base/json_number_checks.hpp"

#include <limits>

namespace wendle::base {

bool check_json_safe_integers(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::value_t::object:
    case JsonValue::value_t::array:
      for (const auto& element : value) {
        if (!check_json_safe_integers(element)) return false;
      }
      return true;
    case JsonValue::value_t::number_unsigned:
      // Compared as unsigned: read as signed, 2^64 - 1 would become -1 and pass.
      return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxSafeInteger);
    case JsonValue::value_t::number_integer:
      return value.get<std::int64_t>() >= -kMaxSafeInteger &&
             value.get<std::int64_t>() <= kMaxSafeInteger;
    case JsonValue::value_t::number_float:
      return false;
    default:
      return true;
  }
}

bool all_positive_integers(const JsonValue* value) {
  if (value == nullptr || !value->is_array()) return false;
  for (const auto& element : *value) {
    // Goes by the held kind, so a positive number stored as signed fails too.
    if (!element.is_number_unsigned() || element.get<std::uint64_t>() == 0) return false;
  }
  return true;
}

std::optional<std::int64_t> json_signed_integer(const JsonValue& value) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    // 2^63 is the first value refused.
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  // Also true of unsigned values, so those must be dealt with above.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::uint64_t> json_unsigned_integer(const JsonValue& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  // Only signed values get here; the sign test keeps -1 from turning into 2^64 - 1.
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  return std::nullopt;
}

}  // namespace wendle::base
