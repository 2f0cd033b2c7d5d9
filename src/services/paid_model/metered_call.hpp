// One metered model call for a watermark AI plan, from the budget check to the sidecar's
// acceptance of the model's answer: the budget is read, the sidecar hands out the frozen material
// ("ai-begin") or the answer it already holds, a call ticket is bought for the material's digest,
// the material goes byte for byte to the model, and the model's content goes back to the sidecar
// ("ai-accept"), which answers the advice. Once a material was handed out, a call that fails for
// any reason tells the sidecar so ("ai-fail"), so that it is never sent again and billed twice.
// Nothing is retried; the login is compared three times so that a change of account is noticed.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "services/account/auth_token.hpp"
#include "services/paid_model/watermark_ai_stages.hpp"
#include "types/paid_model_requests.hpp"

namespace wendle::services::paid_model {

struct MeteredCallContext {
  const account::AuthTokenStorage& storage;
  PostAiStage post_stage;
};

// Fails with "watermark_ai_grant_revoked" once the grant's flag is set; a call without a grant
// (no flag) always passes.
[[nodiscard]] base::Result<> check_ai_grant_not_revoked(const std::atomic<bool>* revoked);

// The ticket in the "data" of a call-ticket reply: its "ticket" string. Errors:
// "model_response_invalid".
[[nodiscard]] base::Result<std::string> read_call_ticket(base::JsonValue data);

// The call's result: {"advice", "billedRequestId", "cached": true} for an answer the sidecar held,
// else {"advice": the "ai-accept" reply, "billedRequestId": the call's request id, "cached":
// false, "usage": the model reply's "usage" as it came, null when absent}. With `revoked` (the
// flag of the grant that allows the call) the call stops at each of its checkpoints once the flag
// is set. Errors, in the order they can arise: "watermark_ai_grant_revoked",
// "watermark_ai_material_confirmation_required" (not confirmed, or a budget or plan id that is not
// 1 to 64 ASCII letters, digits, "-" and "_"), "model_login_required", those of the budget request,
// "model_budget_exceeded", those of "ai-begin", "watermark_ai_account_changed",
// "model_configuration_changed" (the material's configuration is not the budget's),
// "watermark_ai_request_invalid" (no body, over 16 MiB, or not the digest named), those of the
// ticket request, "model_response_invalid", "model_paid_unavailable", "model_network_failed", the
// model service's mapped code, and those of "ai-accept". Blocks for up to a few minutes: worker
// threads only.
[[nodiscard]] base::Result<base::JsonValue> call_paid_model(const MeteredCallContext& context,
                                                            std::string_view session_id,
                                                            const types::AiSend& request,
                                                            const std::atomic<bool>* revoked);

}  // namespace wendle::services::paid_model
