// The model offers of the metered service and the signed-in account's wallet, as the fee panel
// lists them; every amount is an integer in micro-yuan.
#pragma once

#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "services/account/auth_token.hpp"
#include "types/paid_model_option.hpp"

namespace wendle::services::paid_model {

inline constexpr std::size_t kMaxPaidModelOffers = 32;
// The offers of the watermark scene, the only scene the program asks for.
inline constexpr std::string_view kWatermarkModelListPath =
    "/api/model-paid/models?scene=watermark";

// The offer's ids, token limits and reservation from 1 and its rates from 0, all within 2^53 - 1;
// its provider "glm" or "deepseek"; its model name 1 to 128 bytes.
bool check_paid_model_option(const types::PaidModelOption& offer);

// True unless `value` is the text "micro_yuan".
bool is_not_micro_yuan(const base::JsonValue& value);

// The wallet as the service must give it: integers 0 <= frozen <= balance <= 2^53 - 1, available
// = balance - frozen, currency unit "micro_yuan". Other members are not looked at.
bool check_wallet(const base::JsonValue& wallet);

// The "data" of the model list read as offers: an array of at most 32 offers that all pass
// check_paid_model_option; "model_response_invalid" otherwise.
[[nodiscard]] base::Result<std::vector<types::PaidModelOption>> read_paid_model_offers(
    base::JsonValue data);

// {"models": the offers in the order received, each written with exactly its twelve members,
// "wallet": the wallet as received}. The wallet is asked for only once the offers passed. Errors:
// those of call_paid_model_api, "model_response_invalid".
[[nodiscard]] base::Result<base::JsonValue> list_paid_model_options(
    const account::AuthTokenStorage& storage);

}  // namespace wendle::services::paid_model
