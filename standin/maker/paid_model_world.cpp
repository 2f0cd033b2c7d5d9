/*
 * Keeps the money side of the metered model service in memory, with one mutex over all of it. A
 * budget is opened for one offer; a ticket then holds the offer's reservation in both the wallet
 * and the budget, and settling that ticket releases the hold and charges the real fee. Recharge
 * orders add to the wallet once they are set to paid. Budgets and orders keep the JSON record they
 * are answered with, so changing the record changes the reply. Ids chosen by the client make
 * opening a budget or preparing an order repeatable.
 */
#include "paid_model_world.hpp"

#include <algorithm>
#include <array>

#include "base/sha256.hpp"
#include "qr_code_image.hpp"
#include "standin_advice.hpp"

namespace wendle::standin::maker {
namespace {

// In micro-yuan: 5, 20, 50 and 100 yuan. Any other amount is refused by prepare_order.
constexpr std::array<std::int64_t, 4> kRechargeAmounts = {5'000'000, 20'000'000, 50'000'000,
                                                          100'000'000};
// Limits how many orders recharge_options lists, not how many can be prepared.
constexpr std::size_t kMaxPendingOrders = 10;
constexpr int kQrSide = 256;
constexpr std::int64_t kOrderLifetimeSeconds = 15 * 60;
constexpr std::int64_t kReconcileSeconds = 10 * 60;
// Compared with callsUsed, which settle_call raises.
constexpr int kMaxCallsPerBudget = 10;
// What a payment code says: a link that names the order, as a phone would read it.
constexpr std::string_view kPaymentLink = "https://maker.invalid/pay?order=";

std::int64_t seconds_since_epoch() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

nlohmann::json offer(std::int64_t id, const char* provider, const char* model, bool vision) {
  return {{"id", id},
          {"version", 1},
          {"pricingVersion", 1},
          {"provider", provider},
          {"model", model},
          {"visionSupported", vision},
          {"maxInputTokens", 128'000},
          {"maxOutputTokens", 4'096},
          {"hitRate", 500'000},
          {"missRate", 2'000'000},
          {"outputRate", 8'000'000},
          {"reservationUpper", 200'000}};
}

bool is_integer(const nlohmann::json& value) { return value.is_number_integer(); }

std::int64_t fee_of(const nlohmann::json& offer, std::int64_t prompt, std::int64_t completion) {
  // Rates are micro-yuan per million tokens, and the division drops the fraction: 1000 prompt and
  // 100 completion tokens cost (1000 * 2'000'000 + 100 * 8'000'000) / 1'000'000 = 2800.
  const std::int64_t fee = (prompt * offer["missRate"].get<std::int64_t>() +
                            completion * offer["outputRate"].get<std::int64_t>()) /
                           1'000'000;
  // Capped at the reservation, so a call never costs more than issue_ticket held for it.
  return std::min(fee, offer["reservationUpper"].get<std::int64_t>());
}

}  // namespace

PaidModelWorld::PaidModelWorld()
    : offers_(nlohmann::json::array(
          {offer(1, "glm", "glm-4v-plus", true), offer(2, "deepseek", "deepseek-chat", false)})) {}

nlohmann::json PaidModelWorld::offers() {
  std::lock_guard lock(mutex_);
  return offers_;
}

// Takes no lock itself; the caller holds the mutex. A new wallet with one call held shows
// 20'000'000 - 200'000 = 19'800'000 available.
nlohmann::json PaidModelWorld::wallet_record(const Wallet& wallet) const {
  return {{"balance", wallet.balance},
          {"frozen", wallet.frozen},
          {"available", wallet.balance - wallet.frozen},
          {"currencyUnit", "micro_yuan"}};
}

nlohmann::json PaidModelWorld::wallet(const std::string& account) {
  std::lock_guard lock(mutex_);
  // The lookup creates the wallet with its opening balance the first time an account is seen.
  return wallet_record(wallets_[account]);
}

// The body must be an object, since value() throws on other types. A missing member reads as null,
// which equals no offer's number.
std::optional<nlohmann::json> PaidModelWorld::offer_of(const nlohmann::json& body) const {
  for (const auto& candidate : offers_) {
    if (body.value("configId", nlohmann::json()) == candidate["id"] &&
        body.value("version", nlohmann::json()) == candidate["version"] &&
        body.value("pricingVersion", nlohmann::json()) == candidate["pricingVersion"])
      return candidate;
  }
  return std::nullopt;
}

PaidOutcome<nlohmann::json> PaidModelWorld::open_budget(const std::string& account,
                                                        const nlohmann::json& body) {
  // The object check has to come first because value() throws on anything else. Missing members
  // become null and fail the checks after it.
  if (!body.is_object() || body.value("confirmed", nlohmann::json()) != true ||
      !body.value("budgetId", nlohmann::json()).is_string() ||
      !is_integer(body.value("limitAmount", nlohmann::json())))
    return PaidOutcome<nlohmann::json>::refused(400, "model_fee_authorization_required");
  std::lock_guard lock(mutex_);
  const std::string id = body["budgetId"];
  // Looked up before the offer is matched, so a repeated request gets its budget as it stands now,
  // whatever configuration or limit it names this time.
  if (auto known = budgets_.find(id); known != budgets_.end()) {
    if (known->second.account != account)
      return PaidOutcome<nlohmann::json>::refused(409, "model_budget_unknown");
    return {known->second.record};
  }
  auto chosen = offer_of(body);
  if (!chosen) return PaidOutcome<nlohmann::json>::refused(409, "model_configuration_changed");
  nlohmann::json record = {{"budgetId", id},
                           {"configId", (*chosen)["id"]},
                           {"version", (*chosen)["version"]},
                           {"pricingVersion", (*chosen)["pricingVersion"]},
                           {"limitAmount", body["limitAmount"]},
                           {"settled", 0},
                           {"frozen", 0},
                           {"callsUsed", 0},
                           {"blocked", false},
                           {"requests", nlohmann::json::array()}};
  // The budget keeps its own copy of the offer; later reservations and fees are worked out from
  // that copy.
  budgets_[id] = Budget{account, *chosen, record};
  return {std::move(record)};
}

PaidOutcome<nlohmann::json> PaidModelWorld::budget(const std::string& account,
                                                   const std::string& budget_id) {
  std::lock_guard lock(mutex_);
  auto known = budgets_.find(budget_id);
  // Another account's budget is answered just like an unknown one, so the reply does not reveal
  // that the id exists.
  if (known == budgets_.end() || known->second.account != account)
    return PaidOutcome<nlohmann::json>::refused(404, "model_budget_unknown");
  return {known->second.record};
}

nlohmann::json PaidModelWorld::recharge_options(const std::string& account) {
  std::lock_guard lock(mutex_);
  nlohmann::json pending = nlohmann::json::array();
  // The map is ordered by id, so with twelve open orders the ten with the lowest ids are listed,
  // not the ten oldest.
  for (const auto& [id, order] : orders_) {
    const auto& state = order.record["state"];
    if (order.account == account && (state == "prepared" || state == "pending") &&
        pending.size() < kMaxPendingOrders)
      pending.push_back(order.record);
  }
  return {{"amounts", kRechargeAmounts},
          {"pendingOrders", std::move(pending)},
          {"currencyUnit", "micro_yuan"},
          {"enabled", true}};
}

PaidOutcome<nlohmann::json> PaidModelWorld::prepare_order(const std::string& account,
                                                          const nlohmann::json& body) {
  const nlohmann::json amount = body.is_object() ? body.value("amount", nlohmann::json()) : nullptr;
  // is_integer stands before get so that only integers are converted; 5'000'000.0 is refused
  // although its value is on the list.
  if (!body.is_object() || body.value("confirmed", nlohmann::json()) != true ||
      !body.value("orderId", nlohmann::json()).is_string() || !is_integer(amount) ||
      std::ranges::find(kRechargeAmounts, amount.get<std::int64_t>()) == kRechargeAmounts.end())
    return PaidOutcome<nlohmann::json>::refused(400, "model_recharge_confirmation_required");
  const std::string id = body["orderId"];
  std::lock_guard lock(mutex_);
  // A repeat gets the stored order with its first amount, code and expiry, even if the new body
  // names another amount.
  if (auto known = orders_.find(id); known != orders_.end()) {
    if (known->second.account != account)
      return PaidOutcome<nlohmann::json>::refused(409, "model_request_invalid");
    return {known->second.record};
  }
  auto image = qr_code_data_url_of_side(std::string(kPaymentLink) + id, kQrSide);
  // Nothing has been stored yet, so the same order id can be tried again.
  if (!image) return PaidOutcome<nlohmann::json>::refused(500, "model_upstream_failed");
  nlohmann::json record = {{"orderId", id},
                           {"amount", amount},
                           {"state", "prepared"},
                           {"credited", false},
                           {"expiresAt", seconds_since_epoch() + kOrderLifetimeSeconds},
                           {"qrImage", std::move(*image)}};
  orders_[id] = Order{account, record};
  return {std::move(record)};
}

PaidOutcome<nlohmann::json> PaidModelWorld::order(const std::string& account,
                                                  const std::string& order_id) {
  std::lock_guard lock(mutex_);
  auto known = orders_.find(order_id);
  if (known == orders_.end() || known->second.account != account)
    return PaidOutcome<nlohmann::json>::refused(404, "model_request_invalid");
  return {known->second.record};
}

bool PaidModelWorld::set_order_state(const std::string& order_id, const std::string& state) {
  // "prepared" is refused as well: only prepare_order gives that state.
  if (state != "pending" && state != "paid" && state != "closed") return false;
  std::lock_guard lock(mutex_);
  auto known = orders_.find(order_id);
  if (known == orders_.end()) return false;
  nlohmann::json& record = known->second.record;
  if (state == "paid" && record["credited"] != true) {
    // An account without a wallet gets one here first, so a 20 yuan order leaves it with
    // 20'000'000 + 20'000'000.
    wallets_[known->second.account].balance += record["amount"].get<std::int64_t>();
  }
  record["state"] = state;
  record["credited"] = state == "paid";
  return true;
}

// Checks the budget and then the wallet, and changes amounts only when both have room, so a
// refusal holds nothing.
PaidOutcome<nlohmann::json> PaidModelWorld::issue_ticket(const std::string& account,
                                                         const nlohmann::json& body) {
  if (!body.is_object() || !body.value("budgetId", nlohmann::json()).is_string() ||
      !body.value("requestId", nlohmann::json()).is_string() ||
      !body.value("bodyDigest", nlohmann::json()).is_string())
    return PaidOutcome<nlohmann::json>::refused(400, "model_request_invalid");
  std::lock_guard lock(mutex_);
  auto known = budgets_.find(body["budgetId"].get<std::string>());
  if (known == budgets_.end() || known->second.account != account)
    return PaidOutcome<nlohmann::json>::refused(404, "model_budget_unknown");
  nlohmann::json& record = known->second.record;
  const std::int64_t reservation = known->second.offer["reservationUpper"].get<std::int64_t>();
  // The new reservation counts together with what is settled and still held. With a limit of
  // 1'000'000, 500'000 settled and 400'000 frozen, another 200'000 makes 1'100'000 and is refused;
  // reaching the limit exactly is allowed.
  if (record["blocked"] == true || record["callsUsed"].get<int>() >= kMaxCallsPerBudget ||
      record["settled"].get<std::int64_t>() + record["frozen"].get<std::int64_t>() + reservation >
          record["limitAmount"].get<std::int64_t>())
    return PaidOutcome<nlohmann::json>::refused(402, "model_budget_exceeded");
  Wallet& wallet = wallets_[account];
  // Compares the available part, so money held for other open calls cannot be promised twice.
  if (wallet.balance - wallet.frozen < reservation)
    return PaidOutcome<nlohmann::json>::refused(402, "model_balance_insufficient");

  // The wallet and the budget record must rise by the same reservation, because settle_call takes
  // it off both. The balance stays as it is until then.
  wallet.frozen += reservation;
  record["frozen"] = record["frozen"].get<std::int64_t>() + reservation;
  // Stays listed until settle_call removes it by its requestId.
  record["requests"].push_back({{"requestId", body["requestId"]},
                                {"pendingAmount", reservation},
                                {"reconcileBy", seconds_since_epoch() + kReconcileSeconds}});
  std::string ticket = "call-ticket-" + std::to_string(next_ticket_++);
  tickets_[ticket] = Ticket{account, known->first, body["requestId"], body["bodyDigest"]};
  return {nlohmann::json{{"ticket", ticket}}};
}

PaidOutcome<nlohmann::json> PaidModelWorld::settle_call(const std::string& account,
                                                        const std::string& ticket,
                                                        const std::string& body) {
  std::lock_guard lock(mutex_);
  auto known = tickets_.find(ticket);
  if (known == tickets_.end() || known->second.account != account || known->second.used)
    return PaidOutcome<nlohmann::json>::refused(403, "model_request_invalid");
  // A wrong body leaves the ticket unused, so the call can still be made with the right one. The
  // digest has to be written just as sha256_hex writes it.
  if (base::sha256_hex(body) != known->second.body_digest)
    return PaidOutcome<nlohmann::json>::refused(409, "model_configuration_changed");
  known->second.used = true;
  // at() relies on budgets never being erased: the ticket took its id from an existing one.
  Budget& budget = budgets_.at(known->second.budget_id);
  const std::int64_t reservation = budget.offer["reservationUpper"].get<std::int64_t>();
  // Counts one token per four bytes, plus one so that the count is never zero: a 400-byte body
  // gives 101.
  const std::int64_t prompt = static_cast<std::int64_t>(body.size() / 4) + 1;
  // Measures the advice for the same body that chat_completion sends as its content.
  const std::int64_t completion = static_cast<std::int64_t>(standin_advice(body).size() / 4) + 1;
  const std::int64_t fee = fee_of(budget.offer, prompt, completion);

  nlohmann::json& record = budget.record;
  record["callsUsed"] = record["callsUsed"].get<int>() + 1;
  record["settled"] = record["settled"].get<std::int64_t>() + fee;
  record["frozen"] = record["frozen"].get<std::int64_t>() - reservation;
  auto& requests = record["requests"];
  for (auto it = requests.begin(); it != requests.end(); ++it) {
    if ((*it)["requestId"] == known->second.request_id) {
      // The erase invalidates the iterator, so the loop must end here.
      requests.erase(it);
      break;
    }
  }
  Wallet& wallet = wallets_[account];
  // Releases the whole hold and charges only the fee. With 101 prompt and 21 completion tokens the
  // fee is 202 + 168 = 370, so a wallet of 20'000'000 with 200'000 frozen ends at 19'999'630 with
  // none.
  wallet.frozen -= reservation;
  wallet.balance -= fee;
  return {nlohmann::json{{"prompt_tokens", prompt},
                         {"completion_tokens", completion},
                         {"total_tokens", prompt + completion}}};
}

}  // namespace wendle::standin::maker
