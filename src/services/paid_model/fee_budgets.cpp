/*
 * Opens and reads fee budgets through call_paid_model_api, and answers two questions about a
 * record that was already fetched. The request functions check their input first, so a bad id or
 * an unconfirmed limit causes no traffic. The two predicates send nothing: the metered call asks
 * budget_allows_a_call before it begins, and budget_matches_configuration once it holds a
 * material.
 */
#include "services/paid_model/fee_budgets.hpp"

#include "base/json_number_checks.hpp"
#include "base/json_strict_equal.hpp"
#include "services/paid_model/paid_model_client.hpp"
#include "services/paid_model/paid_model_errors.hpp"
#include "services/paid_model/paid_model_ids.hpp"

namespace wendle::services::paid_model {
namespace {

constexpr std::string_view kBudgetsPath = "/api/model-paid/budgets";
// Counts the calls already made, so 9 leaves room for a tenth and 10 refuses.
constexpr std::uint64_t kMaxCallsUsedBeforeACall = 9;

constexpr bool is_positive_safe(std::int64_t value) {
  return value >= 1 && value <= base::kMaxSafeInteger;
}

bool is_authorizable(const types::FeeAuthorization& request) {
  return request.confirmed && is_paid_model_id(request.budget_id) &&
         is_positive_safe(request.config_id) && is_positive_safe(request.version) &&
         is_positive_safe(request.pricing_version) && is_positive_safe(request.limit_amount);
}

}  // namespace

// The id is joined in without escaping. Callers check it with is_paid_model_id first, which leaves
// no "/" or "?" that could change the path.
std::string fee_budget_path(std::string_view budget_id) {
  return std::string(kBudgetsPath) + "/" + std::string(budget_id);
}

base::Result<base::JsonValue> authorize_fee_budget(const account::AuthTokenStorage& storage,
                                                   const types::FeeAuthorization& request) {
  if (!is_authorizable(request)) return base::fail(kModelFeeAuthorizationRequired);
  types::FeeAuthorization body = request;
  body.confirmed = true;
  return call_paid_model_api(storage, "POST", kBudgetsPath,
                             types::RecordIo<types::FeeAuthorization>::to_value(body));
}

base::Result<base::JsonValue> read_fee_budget(const account::AuthTokenStorage& storage,
                                              std::string_view budget_id) {
  if (!is_paid_model_id(budget_id)) return base::fail(kModelBudgetUnknown);
  return call_paid_model_api(storage, "GET", fee_budget_path(budget_id), std::nullopt);
}

// A "callsUsed" that is missing or not an unsigned integer gives no count and refuses the call,
// while a missing "blocked" does not refuse by itself.
bool budget_allows_a_call(const base::JsonValue& budget) {
  const base::JsonValue& blocked = base::json_member_or_null(budget, "blocked");
  if (blocked.is_boolean() && blocked.get<bool>()) return false;
  const base::JsonValue& calls = base::json_member_or_null(budget, "callsUsed");
  const auto used = base::json_unsigned_integer(calls);
  return used && *used <= kMaxCallsUsedBeforeACall;
}

bool budget_matches_configuration(const base::JsonValue& budget, const base::JsonValue& config_id,
                                  const base::JsonValue& config_version,
                                  const base::JsonValue& pricing_version) {
  const auto budget_config =
      base::json_signed_integer(base::json_member_or_null(budget, "configId"));
  // The two sides differ in kind: the budget holds a number and the other party a string, so 12
  // matches "12" but not "012" or the number 12.
  const bool ids_match = budget_config
                             ? config_id.is_string() && config_id.get_ref<const std::string&>() ==
                                                            std::to_string(*budget_config)
                             : !config_id.is_string();
  // No conversion happens here, unlike for the id: version 3 does not equal "3".
  return ids_match &&
         base::json_strict_equal(base::json_member_or_null(budget, "version"), config_version) &&
         base::json_strict_equal(base::json_member_or_null(budget, "pricingVersion"),
                                 pricing_version);
}

}  // namespace wendle::services::paid_model
