// The two front-end commands of the grants broker: the grant of one metered call of a plan to the
// sidecar's agent for an editor session, and the status query that also revokes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "services/account/auth_token.hpp"
#include "services/paid_ai_grants/agent_ai_grants.hpp"
#include "types/paid_model_requests.hpp"

namespace wendle::services::paid_ai_grants {

// Runs the sidecar's "ai-inspect" stage for a session with a body {"planId", "accountId"} and
// waits for its reply (the JSON form of the inspection) or its error code.
using InspectPlan = std::function<base::Result<base::JsonValue>(const std::string& session_id,
                                                                base::JsonValue body)>;

struct GrantCommandContext {
  AgentAiGrants& grants;
  const account::AuthTokenStorage& storage;
  InspectPlan inspect;
};

// Stores a pending grant of the session for 300 s once the budget still allows a call and the
// sidecar's inspection of the plan names the budget's configuration, and answers its status
// object; a repeated request of the same grant under the same login answers the grant it made
// without any request. A new grant revokes the session's earlier ones. Errors:
// "watermark_ai_grant_invalid", "model_login_required", "watermark_ai_grant_unavailable",
// "watermark_ai_material_confirmation_required", "model_budget_exceeded",
// "model_configuration_changed", "watermark_ai_account_changed" (the login changed, or any
// revoke-all happened, meanwhile), "watermark_ai_grant_revoked",
// "watermark_ai_grant_budget_exceeded", and those of the budget request and of the inspection.
[[nodiscard]] base::Result<base::JsonValue> grant_agent_ai(const GrantCommandContext& context,
                                                           const std::string& session_id,
                                                           const types::GrantRequest& request);

// The status object of the session's grant of that id, revoked first when `revoke` is true; an
// id that the session does not hold, revoked, leaves a tombstone for 300 s. Never waits on the
// network or the sidecar. Errors: "watermark_ai_grant_invalid", "watermark_ai_grant_unavailable",
// "model_login_required", "watermark_ai_account_changed" (the signed-in token is not the grant's;
// its flag is set), "watermark_ai_grant_expired", "watermark_ai_grant_budget_exceeded".
[[nodiscard]] base::Result<base::JsonValue> query_agent_ai_grant(
    AgentAiGrants& grants, const account::AuthTokenStorage& storage, std::string_view session_id,
    std::string_view grant_id, bool revoke);

}  // namespace wendle::services::paid_ai_grants
