// How deep a value tree nests, for a tree that was built rather than read from text (a text's
// reader bounds the nesting as it reads).
#pragma once

#include "base/json_value.hpp"

namespace wendle::base {

// True when arrays and objects nest at most `max_levels` deep in `value`: a scalar is 0 levels,
// "[]" and "{}" are 1, "[[1]]" is 2. Looks no deeper than `max_levels` + 1.
[[nodiscard]] bool json_nests_within(const JsonValue& value, int max_levels);

}  // namespace wendle::base
