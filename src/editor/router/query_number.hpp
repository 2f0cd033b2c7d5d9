// The numbers that routes read from the query: a value under its exact name, read as a number
// text (digits after an optional single "+", leading zeros allowed, at most 2^32 - 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "editor/router/query_map.hpp"

namespace wendle::editor::router {

// None when the query has no member `name`; its value as a number when it has one; else
// "sidecar_request_invalid". Values are the form-decoded texts, so the query "n=+7" arrives as
// " 7" and is refused, while "n=%2B7" arrives as "+7" and reads 7.
[[nodiscard]] base::Result<std::optional<std::uint32_t>> optional_query_number(
    const QueryMap& query, std::string_view name);

}  // namespace wendle::editor::router
