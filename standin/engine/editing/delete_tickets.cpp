/*
 * Keeps the tickets in a map by id, with one mutex held around every access to it. Finding a
 * ticket answers a copy and leaves the original in place, so a caller can check it first and must
 * redeem it separately afterwards.
 */
#include "standin/engine/editing/delete_tickets.hpp"

#include "base/uuid.hpp"

namespace wendle::standin {

std::optional<std::string> DeleteTicketStore::issue(DeleteTicket ticket) {
  auto random = base::Uuid::random_v4();
  if (!random) return std::nullopt;
  std::string id = "delete-" + random->hex();
  std::lock_guard lock(mutex_);
  tickets_.insert_or_assign(id, std::move(ticket));
  return id;
}

std::expected<DeleteTicket, TicketProblem> DeleteTicketStore::find(const std::string& session_id,
                                                                   const std::string& id) {
  std::lock_guard lock(mutex_);
  auto found = tickets_.find(id);
  if (found == tickets_.end() || found->second.session_id != session_id) {
    return std::unexpected(TicketProblem::unknown);
  }
  // The instant `expires` itself already counts as expired.
  if (std::chrono::steady_clock::now() >= found->second.expires) {
    tickets_.erase(found);
    return std::unexpected(TicketProblem::expired);
  }
  return found->second;
}

void DeleteTicketStore::redeem(const std::string& id) {
  std::lock_guard lock(mutex_);
  tickets_.erase(id);
}

}  // namespace wendle::standin
