/*
 * Finds one fixed name in the decoded query without copying its value, so the map must outlive the
 * result.
 */
#include "editor/router/query_map.hpp"

namespace wendle::editor::router {

std::optional<std::string_view> find_revision_field(const QueryMap& query) {
  auto found = query.find(std::string_view{"revision"});
  if (found == query.end()) return std::nullopt;
  return std::string_view{found->second};
}

}  // namespace wendle::editor::router
