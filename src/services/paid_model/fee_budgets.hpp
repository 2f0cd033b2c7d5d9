// Fee budgets: named, server-side spending limits for one task, bound to one model offer in the
// configuration and pricing versions the user saw, opened only after the user confirmed the limit.
// The budget record is the service's and is passed on as it came.
#pragma once

#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "services/account/auth_token.hpp"
#include "types/paid_model_requests.hpp"

namespace wendle::services::paid_model {

// "/api/model-paid/budgets/" followed by the id; the id must be a valid budget id.
std::string fee_budget_path(std::string_view budget_id);

// Opens the budget: confirmed, a valid budget id, and configuration, versions and limit within
// 1 .. 2^53 - 1, else "model_fee_authorization_required" with nothing sent. Errors: also
// "model_request_invalid" and those of call_paid_model_api.
[[nodiscard]] base::Result<base::JsonValue> authorize_fee_budget(
    const account::AuthTokenStorage& storage, const types::FeeAuthorization& request);

// The budget record; "model_budget_unknown" without a request for an id that is not valid.
// Errors: also those of call_paid_model_api.
[[nodiscard]] base::Result<base::JsonValue> read_fee_budget(
    const account::AuthTokenStorage& storage, std::string_view budget_id);

// Whether a budget record still allows one more call: "blocked" is not true and "callsUsed" an
// integer from 0 to 9.
bool budget_allows_a_call(const base::JsonValue& budget);

// Whether a budget record names the configuration that another party reports: the budget's
// "configId" integer (within 64 signed bits) written in decimal equals `config_id`, a string
// (when the budget has no such integer, `config_id` must not be a string either); "version"
// equals `config_version` and "pricingVersion" equals `pricing_version` as JSON values of the same
// kind, a missing member counting as null.
bool budget_matches_configuration(const base::JsonValue& budget, const base::JsonValue& config_id,
                                  const base::JsonValue& config_version,
                                  const base::JsonValue& pricing_version);

}  // namespace wendle::services::paid_model
