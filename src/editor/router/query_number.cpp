/*
 * Looks up a query value by name and reads it as a 32-bit number, keeping an absent name apart
 * from a malformed value.
 */
#include "editor/router/query_number.hpp"

#include "editor/calls/call_errors.hpp"
#include "editor/router/number_text.hpp"
#include "editor/router/router_errors.hpp"

namespace wendle::editor::router {

base::Result<std::optional<std::uint32_t>> optional_query_number(const QueryMap& query,
                                                                 std::string_view name) {
  const auto found = query.find(name);
  // Absence is a success holding none; an empty value is present and therefore fails below.
  if (found == query.end()) return std::nullopt;
  const auto number = router::parse_number_text<std::uint32_t>(found->second);
  if (!number) return base::fail(router::kSidecarRequestInvalid);
  return number;
}

}  // namespace wendle::editor::router
