// Shortest round-trip decimal forms of a double, in the two layouts the system writes.
#pragma once

#include <string>

namespace wendle::base {

// The JSON number form of a finite double: plain notation with a fraction part for
// 1e-5 <= |x| < 1e16 ("3.0", "0.00001"), otherwise exponent notation with a signed exponent
// ("1e+16", "1.5e-7"). Zero is "0.0", negative zero "-0.0". Callers write null for NaN and
// infinities.
std::string format_json_double(double value);

// The plain form used when a value is described in an error text: never an exponent
// ("1000000000000000000000.0", "0.0000001"), a whole value keeps ".0"; "inf", "-inf", "NaN".
std::string format_plain_double(double value);

}  // namespace wendle::base
