// What the stand-in maker knows about accounts: the tokens it accepts, the sign-in tickets it
// handed out (and which of them a test marked scanned), and the usage events it already stored.
#pragma once

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

namespace wendle::standin::maker {

class MakerAccounts {
 public:
  // Accepts `token` from now on as the account `account` ({"id", "name", "avatarUrl"}).
  void add_token(const std::string& token, nlohmann::json account);
  std::optional<nlohmann::json> account_of(const std::string& token);

  // A new pending ticket, "ticket-N".
  std::string issue_ticket();
  // Gives the ticket a new token "token-N" for a new account; false for a ticket never issued.
  bool mark_scanned(const std::string& ticket);
  // The login of a scanned ticket ({"token", "account"}); none while pending or unknown.
  std::optional<nlohmann::json> login_of(const std::string& ticket);

  // True the first time an event id is stored, false for a duplicate.
  bool store_event(const std::string& event_id);

 private:
  std::mutex mutex_;
  std::map<std::string, nlohmann::json> accounts_;
  std::map<std::string, std::optional<std::string>> tickets_;  // ticket -> token once scanned
  std::set<std::string> events_;
  int next_ticket_ = 1;
  int next_account_ = 1;
};

}  // namespace wendle::standin::maker
