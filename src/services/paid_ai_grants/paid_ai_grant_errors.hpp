// The error codes of the grants broker.
#pragma once

#include <string_view>

#include "services/paid_model/paid_model_errors.hpp"

namespace wendle::services::paid_ai_grants {

inline constexpr std::string_view kGrantInvalid = "watermark_ai_grant_invalid";
inline constexpr std::string_view kGrantUnavailable = "watermark_ai_grant_unavailable";
// The metered call stops with it too, at any checkpoint once the grant's flag is set.
inline constexpr std::string_view kGrantRevoked = paid_model::kWatermarkAiGrantRevoked;
inline constexpr std::string_view kGrantExpired = "watermark_ai_grant_expired";
inline constexpr std::string_view kGrantBudgetExceeded = "watermark_ai_grant_budget_exceeded";

}  // namespace wendle::services::paid_ai_grants
