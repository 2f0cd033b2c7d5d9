// The error codes of the metered model service ("model_" for the maker's metered API, the
// "watermark_ai_" codes for plans, calls and grants).
#pragma once

#include <array>
#include <string_view>

namespace wendle::services::paid_model {

inline constexpr std::string_view kModelLoginRequired = "model_login_required";
inline constexpr std::string_view kModelNetworkFailed = "model_network_failed";
inline constexpr std::string_view kModelResponseInvalid = "model_response_invalid";
inline constexpr std::string_view kModelPaidUnavailable = "model_paid_unavailable";
inline constexpr std::string_view kModelRequestInvalid = "model_request_invalid";
inline constexpr std::string_view kModelFeeAuthorizationRequired =
    "model_fee_authorization_required";
inline constexpr std::string_view kModelBudgetUnknown = "model_budget_unknown";
inline constexpr std::string_view kModelBudgetExceeded = "model_budget_exceeded";
inline constexpr std::string_view kModelConfigurationChanged = "model_configuration_changed";
inline constexpr std::string_view kModelRechargeConfirmationRequired =
    "model_recharge_confirmation_required";

// The codes the metered service itself names in the "message" of an error reply; the client
// passes these on as they are.
inline constexpr std::array<std::string_view, 10> kServiceCodes = {
    "model_paid_disabled",          kModelBudgetUnknown,
    kModelBudgetExceeded,           "model_upstream_failed",
    "model_settlement_pending",     "model_upstream_uncertain",
    "model_balance_insufficient",   kModelConfigurationChanged,
    kModelFeeAuthorizationRequired, "model_usage_pending_reconciliation",
};

inline constexpr std::string_view kWatermarkAiRequestInvalid = "watermark_ai_request_invalid";
inline constexpr std::string_view kWatermarkAiRequestFailed = "watermark_ai_request_failed";
inline constexpr std::string_view kWatermarkResponseInvalid = "watermark_response_invalid";
inline constexpr std::string_view kWatermarkAiAccountChanged = "watermark_ai_account_changed";
inline constexpr std::string_view kWatermarkAiMaterialConfirmationRequired =
    "watermark_ai_material_confirmation_required";
inline constexpr std::string_view kWatermarkAiGrantRevoked = "watermark_ai_grant_revoked";

}  // namespace wendle::services::paid_model
