/*
 * Keeps each byte answer in a map with the time it was added; take moves the bytes out and erases
 * the entry.
 */
#include "ui/byte_tickets.hpp"

#include <iterator>

#include "base/uuid.hpp"

namespace wendle::ui {

base::Result<std::string> ByteTickets::add(std::vector<std::uint8_t> bytes, Clock::time_point now) {
  // Expiry is checked only here, so an overdue entry stays until the next add; at exactly 60
  // seconds it goes.
  std::erase_if(held_, [&](const auto& entry) { return now - entry.second.added >= kLifetime; });
  auto ticket = base::new_uuid_hex();
  if (!ticket) return base::fail(std::move(ticket.error()));
  held_.insert_or_assign(*ticket, Held{std::move(bytes), now});
  return std::move(*ticket);
}

std::optional<std::vector<std::uint8_t>> ByteTickets::take(std::string_view ticket) {
  auto found = held_.find(ticket);
  if (found == held_.end()) return std::nullopt;
  auto bytes = std::move(found->second.bytes);
  held_.erase(found);
  return bytes;
}

}  // namespace wendle::ui
