// What the stand-in maker keeps of its metered model service: the model offers, a wallet for each
// account (20 yuan to begin with), the fee budgets with the calls they counted, the recharge
// orders with their states, and the call tickets, each bound to one body digest and used once.
// Amounts are integers in micro-yuan. Every member is safe from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace wendle::standin::maker {

// A refusal as the service gives it: an HTTP status and the error code in "message".
struct PaidRefusal {
  int status;
  std::string code;
};

template <class T>
struct PaidOutcome {
  std::optional<T> value;
  PaidRefusal refusal{0, {}};
  static PaidOutcome refused(int status, std::string code) {
    return PaidOutcome{std::nullopt, {status, std::move(code)}};
  }
};

class PaidModelWorld {
 public:
  PaidModelWorld();

  // The offers of the "watermark" scene, each with its twelve members.
  nlohmann::json offers();
  // {"balance", "frozen", "available", "currencyUnit"} of the account.
  nlohmann::json wallet(const std::string& account);

  // Opens the budget that a FeeAuthorization body asks for, or gives back the same account's
  // budget of that id as it stands.
  PaidOutcome<nlohmann::json> open_budget(const std::string& account, const nlohmann::json& body);
  PaidOutcome<nlohmann::json> budget(const std::string& account, const std::string& budget_id);

  // {"amounts", "pendingOrders", "currencyUnit", "enabled"} of the account.
  nlohmann::json recharge_options(const std::string& account);
  // Creates the order of a RechargePreparation body with its payment QR code, or gives back the
  // same account's order of that id as it stands.
  PaidOutcome<nlohmann::json> prepare_order(const std::string& account, const nlohmann::json& body);
  PaidOutcome<nlohmann::json> order(const std::string& account, const std::string& order_id);
  // Moves an order to "pending", "paid" (crediting its amount once) or "closed"; false for an
  // unknown order or state.
  bool set_order_state(const std::string& order_id, const std::string& state);

  // A ticket for one call of the budget with the body whose SHA-256 is "bodyDigest"; the offer's
  // reservation is held from the wallet until the call is settled.
  PaidOutcome<nlohmann::json> issue_ticket(const std::string& account, const nlohmann::json& body);
  // Settles the ticket's call for the body sent (byte for byte the one its digest names): the
  // budget counts the call, the wallet pays its fee. The reply's usage.
  PaidOutcome<nlohmann::json> settle_call(const std::string& account, const std::string& ticket,
                                          const std::string& body);

 private:
  struct Wallet {
    std::int64_t balance = 20'000'000;
    std::int64_t frozen = 0;
  };
  struct Budget {
    std::string account;
    nlohmann::json offer;
    nlohmann::json record;  // as the service answers it
  };
  struct Order {
    std::string account;
    nlohmann::json record;
  };
  struct Ticket {
    std::string account;
    std::string budget_id;
    std::string request_id;
    std::string body_digest;
    bool used = false;
  };

  // The offer of that configuration, versions and pricing, or none. The mutex is held.
  std::optional<nlohmann::json> offer_of(const nlohmann::json& body) const;
  nlohmann::json wallet_record(const Wallet& wallet) const;

  std::mutex mutex_;
  nlohmann::json offers_;
  std::map<std::string, Wallet> wallets_;
  std::map<std::string, Budget> budgets_;
  std::map<std::string, Order> orders_;
  std::map<std::string, Ticket> tickets_;
  int next_ticket_ = 1;
};

}  // namespace wendle::standin::maker
