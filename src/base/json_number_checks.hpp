// Checks on the numbers inside JSON value trees from outside: whether every number is an integer
// that a JavaScript number holds exactly, and whether a list holds page numbers from 1.
#pragma once

#include <cstdint>
#include <optional>

#include "base/json_value.hpp"

namespace wendle::base {

// The largest integer that a double, and so the front end, holds exactly: 2^53 - 1.
inline constexpr std::int64_t kMaxSafeInteger = 9'007'199'254'740'991;

// True when every number anywhere inside `value` is an integer n with |n| <= kMaxSafeInteger. A
// number written with a fraction or an exponent fails whatever its value. Null, booleans and
// strings pass.
bool check_json_safe_integers(const JsonValue& value);

// True when `value` is an array whose elements are all integers greater than 0 written without a
// minus sign (an empty array too); false for anything that is not an array.
bool all_positive_integers(const JsonValue* value);

// The integer `value` holds, when it is a number written as an integer that fits 64 signed bits;
// none for a fraction, an exponent, a larger integer or any other kind.
std::optional<std::int64_t> json_signed_integer(const JsonValue& value);

// The same for an integer from 0 that fits 64 unsigned bits.
std::optional<std::uint64_t> json_unsigned_integer(const JsonValue& value);

}  // namespace wendle::base
