// What the stand-in maker knows about accounts: the tokens it accepts, the sign-in tickets it
// handed out (and which of them a test marked scanned, or which have waited long enough to count
// as scanned), the agent's model tickets it issued, and the usage events it already stored.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace wendle::standin::maker {

class MakerAccounts {
 public:
  // Accepts `token` from now on as the account `account` ({"id", "name", "avatarUrl"}).
  void add_token(const std::string& token, nlohmann::json account);
  std::optional<nlohmann::json> account_of(const std::string& token);

  // From now on a ticket counts as scanned once it is this old, as if a person had scanned its
  // code; without this, only mark_scanned scans one.
  void confirm_sign_ins_after(std::chrono::milliseconds delay);

  // A new pending ticket, "ticket-N".
  std::string issue_ticket();
  // Gives the ticket a new token "token-N" for a new account; false for a ticket never issued.
  // A ticket scanned before keeps its login.
  bool mark_scanned(const std::string& ticket);
  // The login of a scanned ticket ({"token", "account"}); none while pending or unknown.
  std::optional<nlohmann::json> login_of(const std::string& ticket);

  // A new model ticket of the agent, open until it is finished, and the run id it was issued for:
  // "model-ticket-N", "agent-run-N".
  std::pair<std::string, std::string> issue_model_ticket();
  bool model_ticket_open(const std::string& ticket);
  // Closes an open ticket; false for one never issued or closed already.
  bool finish_model_ticket(const std::string& ticket);

  // True the first time an event id is stored, false for a duplicate.
  bool store_event(const std::string& event_id);

 private:
  struct Ticket {
    std::chrono::steady_clock::time_point issued;
    std::optional<std::string> token;  // once scanned
  };

  // Gives the ticket its token and account. The mutex is held.
  void scan_locked(Ticket& ticket);

  std::mutex mutex_;
  std::map<std::string, nlohmann::json> accounts_;
  std::map<std::string, Ticket> tickets_;
  std::optional<std::chrono::milliseconds> confirm_after_;
  std::set<std::string> events_;
  std::set<std::string> open_model_tickets_;
  int next_model_ticket_ = 1;
  int next_ticket_ = 1;
  int next_account_ = 1;
};

}  // namespace wendle::standin::maker
