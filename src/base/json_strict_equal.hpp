// Equality of JSON values as their texts mean them: an integer equals only an integer of the same
// value (4 and 4.0 differ, as do 4 and "4"), strings compare byte for byte, arrays element by
// element, objects member by member. The JSON library's own == counts 4 and 4.0 as equal.
#pragma once

#include "base/json_value.hpp"

namespace wendle::base {

bool json_strict_equal(const JsonValue& a, const JsonValue& b);

// The member `key` of `value` when `value` is an object holding it, else null: a missing member
// counts as null wherever members are compared.
const JsonValue& json_member_or_null(const JsonValue& value, const char* key);

}  // namespace wendle::base
