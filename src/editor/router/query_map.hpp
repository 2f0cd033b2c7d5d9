// The decoded query of a route request, and the lookups the routes make in it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace wendle::editor::router {

// Name -> value, both form-decoded; a name given twice keeps its later value.
using QueryMap = std::map<std::string, std::string, std::less<>>;

// The value under exactly "revision" (case matters, nothing trimmed), or none. The view points
// into the map.
[[nodiscard]] std::optional<std::string_view> find_revision_field(const QueryMap& query);

}  // namespace wendle::editor::router
