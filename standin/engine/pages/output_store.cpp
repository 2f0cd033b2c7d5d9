/*
 * Hands out output ids and keeps each prepared document under its id, with one mutex guarding both
 * the counter and the map.
 */
#include "standin/engine/pages/output_store.hpp"

namespace wendle::standin {

PreparedOutput OutputStore::add(std::string session_id, SharedContent content,
                                std::uint32_t page_count) {
  std::lock_guard lock(mutex_);
  PreparedOutput output{"output-" + std::to_string(++count_), std::move(session_id),
                        std::move(content), page_count};
  outputs_.emplace(output.output_id, output);
  return output;
}

std::optional<PreparedOutput> OutputStore::find(const std::string& session_id,
                                                const std::string& output_id) const {
  std::lock_guard lock(mutex_);
  auto found = outputs_.find(output_id);
  // An id kept for another session gives the same empty answer as an id that does not exist.
  if (found == outputs_.end() || found->second.session_id != session_id) return std::nullopt;
  return found->second;
}

}  // namespace wendle::standin
