// Recharge orders: credit for the metered service bought with a payment QR code. The client names
// each order (and reuses the name for a retry or a check); the server keeps its state. Every
// reply is checked strictly and handed on unchanged, or refused whole with
// "model_response_invalid".
#pragma once

#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "services/account/auth_token.hpp"
#include "types/paid_model_requests.hpp"

namespace wendle::services::paid_model {

// One of the four amounts on sale (5, 20, 50 and 100 yuan, in micro-yuan).
bool is_allowed_recharge_amount(std::int64_t amount);
// The same for a JSON value: a number written as an integer within 64 signed bits.
bool is_allowed_recharge_amount(const base::JsonValue& value);

// 16 to 32 bytes, each an ASCII letter or digit.
bool is_valid_recharge_order_id(std::string_view id);

// Whether `value` is an order for `order_id` (a valid id, matched byte for byte): an allowed
// amount, a known state, "credited" exactly when paid, a positive expiry, and a QR image, when one
// is given, that is a canonical Base64 PNG data URL of a 256 x 256 picture of 25 to 32768 bytes.
bool check_recharge_order(const base::JsonValue& value, std::string_view order_id);

// Whether `value` lists exactly the four amounts, at most ten pending orders of distinct ids in
// state "prepared" or "pending", the unit "micro_yuan" and whether recharge is open (no pending
// order when it is not).
bool check_recharge_options(const base::JsonValue& value);

// The options. Errors: those of call_recharge_api, "model_response_invalid".
[[nodiscard]] base::Result<base::JsonValue> recharge_options(
    const account::AuthTokenStorage& storage);

// Creates the order, or asks again for one created before. Not confirmed, an amount not on sale
// or an invalid order id: "model_recharge_confirmation_required", nothing sent. Errors: also
// "model_request_invalid", those of call_recharge_api, "model_response_invalid" (a reply that is
// no order for this id or names another amount).
[[nodiscard]] base::Result<base::JsonValue> prepare_recharge_order(
    const account::AuthTokenStorage& storage, const types::RechargePreparation& request);

// The order's payment state; "model_request_invalid" without a request for an invalid id.
// Errors: also those of call_recharge_api, "model_response_invalid".
[[nodiscard]] base::Result<base::JsonValue> check_recharge_order_state(
    const account::AuthTokenStorage& storage, std::string_view order_id);

}  // namespace wendle::services::paid_model
