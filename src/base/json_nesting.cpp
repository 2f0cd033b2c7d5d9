/*
 * Each array or object entered uses up one level, so "[[1]]" with a limit of 1 fails at the inner
 * array.
 */
#include "base/json_nesting.hpp"

#include <algorithm>

namespace wendle::base {

bool json_nests_within(const JsonValue& value, int max_levels) {
  if (!value.is_structured()) return true;
  if (max_levels <= 0) return false;
  return std::ranges::all_of(
      value, [&](const JsonValue& inner) { return json_nests_within(inner, max_levels - 1); });
}

}  // namespace wendle::base
