#include "maker_accounts.hpp"

namespace wendle::standin::maker {

void MakerAccounts::add_token(const std::string& token, nlohmann::json account) {
  std::lock_guard lock(mutex_);
  accounts_[token] = std::move(account);
}

std::optional<nlohmann::json> MakerAccounts::account_of(const std::string& token) {
  std::lock_guard lock(mutex_);
  auto found = accounts_.find(token);
  if (found == accounts_.end()) return std::nullopt;
  return found->second;
}

std::string MakerAccounts::issue_ticket() {
  std::lock_guard lock(mutex_);
  std::string ticket = "ticket-" + std::to_string(next_ticket_++);
  tickets_[ticket] = std::nullopt;
  return ticket;
}

bool MakerAccounts::mark_scanned(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  auto found = tickets_.find(ticket);
  if (found == tickets_.end()) return false;
  const int number = next_account_++;
  std::string token = "token-" + std::to_string(number);
  accounts_[token] = {{"id", number},
                      {"name", "Stand-in user " + std::to_string(number)},
                      {"avatarUrl", "https://maker.invalid/avatars/" + std::to_string(number)}};
  found->second = std::move(token);
  return true;
}

std::optional<nlohmann::json> MakerAccounts::login_of(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  auto found = tickets_.find(ticket);
  if (found == tickets_.end() || !found->second) return std::nullopt;
  return nlohmann::json{{"token", *found->second}, {"account", accounts_.at(*found->second)}};
}

bool MakerAccounts::store_event(const std::string& event_id) {
  std::lock_guard lock(mutex_);
  return events_.insert(event_id).second;
}

}  // namespace wendle::standin::maker
