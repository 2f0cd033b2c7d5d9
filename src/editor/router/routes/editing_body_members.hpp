// The body members that the editing and annotation routes read one by one instead of converting
// the whole body. A body that is not an object has no members. The required readers refuse with
// "sidecar_request_invalid", naming no member.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"

namespace wendle::editor::router {

// The member `name`, or null when the body is no object or lacks it (a null member reads alike).
[[nodiscard]] const base::JsonValue& body_member(const base::JsonValue& body,
                                                 std::string_view name);

// A page number: a JSON number written as a whole number (no sign, fraction or exponent, so 2.0
// and 1e2 are refused) up to 2^32 - 1.
[[nodiscard]] base::Result<std::uint32_t> required_json_page(const base::JsonValue& body,
                                                             std::string_view name);

// A JSON boolean, true and false alike; "true", 1 and null are refused.
[[nodiscard]] base::Result<bool> required_json_bool(const base::JsonValue& body,
                                                    std::string_view name);

// True only for JSON true; anything else, an absent member included, is false.
[[nodiscard]] bool json_flag(const base::JsonValue& body, std::string_view name);

}  // namespace wendle::editor::router
