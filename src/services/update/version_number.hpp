// A version text as one comparable number.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"

namespace wendle::services::update {

// "major.minor.patch" (a "-" or "+" suffix cut off first) as major * 10000 + minor * 100 + patch:
// "4.2.1" is 40201. Every part is one or more decimal digits (leading zeros allowed), minor and
// patch at most 99, and the number neither overflows nor is 0. Errors: "UPDATE_INVALID_VERSION".
[[nodiscard]] base::Result<std::uint64_t> version_number(std::string_view text);

}  // namespace wendle::services::update
