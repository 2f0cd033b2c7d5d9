/*
 * Holds in memory the accounts, sign-in tickets, open model tickets and seen event ids, all
 * guarded by one mutex. A sign-in ticket starts without a token; a scan, whether commanded or due
 * after a delay, creates an account and ties its token to the ticket, and from then on login_of
 * returns both.
 */
#include "maker_accounts.hpp"

namespace wendle::standin::maker {

void MakerAccounts::add_token(const std::string& token, nlohmann::json account) {
  std::lock_guard lock(mutex_);
  // A token that is already known has its account replaced.
  accounts_[token] = std::move(account);
}

std::optional<nlohmann::json> MakerAccounts::account_of(const std::string& token) {
  std::lock_guard lock(mutex_);
  auto found = accounts_.find(token);
  if (found == accounts_.end()) return std::nullopt;
  return found->second;
}

void MakerAccounts::confirm_sign_ins_after(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  confirm_after_ = delay;
}

std::string MakerAccounts::issue_ticket() {
  std::lock_guard lock(mutex_);
  std::string ticket = "ticket-" + std::to_string(next_ticket_++);
  tickets_[ticket] = Ticket{std::chrono::steady_clock::now(), std::nullopt};
  return ticket;
}

// The caller must already hold mutex_, as this method does not lock. A second scan changes
// nothing, so a ticket keeps its first token and account.
void MakerAccounts::scan_locked(Ticket& ticket) {
  if (ticket.token) return;
  const int number = next_account_++;
  std::string token = "token-" + std::to_string(number);
  accounts_[token] = {{"id", number},
                      {"name", "Stand-in user " + std::to_string(number)},
                      {"avatarUrl", "https://maker.invalid/avatars/" + std::to_string(number)}};
  ticket.token = std::move(token);
}

bool MakerAccounts::mark_scanned(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  auto found = tickets_.find(ticket);
  if (found == tickets_.end()) return false;
  scan_locked(found->second);
  return true;
}

std::optional<nlohmann::json> MakerAccounts::login_of(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  auto found = tickets_.find(ticket);
  if (found == tickets_.end()) return std::nullopt;
  Ticket& known = found->second;
  // No timer runs; the delay is tested only when the ticket is polled. With a delay of 500 ms, a
  // poll at 300 ms gives nothing, and one at 500 ms scans the ticket and returns the login.
  if (!known.token && confirm_after_ &&
      std::chrono::steady_clock::now() - known.issued >= *confirm_after_) {
    scan_locked(known);
  }
  if (!known.token) return std::nullopt;
  return nlohmann::json{{"token", *known.token}, {"account", accounts_.at(*known.token)}};
}

std::pair<std::string, std::string> MakerAccounts::issue_model_ticket() {
  std::lock_guard lock(mutex_);
  // One number names both the ticket and its run, so "model-ticket-5" belongs to "agent-run-5".
  const std::string number = std::to_string(next_model_ticket_++);
  std::string ticket = "model-ticket-" + number;
  open_model_tickets_.insert(ticket);
  return {std::move(ticket), "agent-run-" + number};
}

bool MakerAccounts::model_ticket_open(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  return open_model_tickets_.contains(ticket);
}

bool MakerAccounts::finish_model_ticket(const std::string& ticket) {
  std::lock_guard lock(mutex_);
  return open_model_tickets_.erase(ticket) > 0;
}

bool MakerAccounts::store_event(const std::string& event_id) {
  std::lock_guard lock(mutex_);
  // True only the first time an id is stored; a repeat leaves the set as it is and gives false.
  return events_.insert(event_id).second;
}

}  // namespace wendle::standin::maker
