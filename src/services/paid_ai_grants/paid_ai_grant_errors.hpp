// The error codes of the grants broker.
#pragma once

#include <string_view>

namespace wendle::services::paid_ai_grants {

inline constexpr std::string_view kGrantInvalid = "watermark_ai_grant_invalid";
inline constexpr std::string_view kGrantUnavailable = "watermark_ai_grant_unavailable";
inline constexpr std::string_view kGrantRevoked = "watermark_ai_grant_revoked";
inline constexpr std::string_view kGrantExpired = "watermark_ai_grant_expired";
inline constexpr std::string_view kGrantBudgetExceeded = "watermark_ai_grant_budget_exceeded";

}  // namespace wendle::services::paid_ai_grants
