// The first step of the watermark AI: the user's request for one analysis is checked, the model
// offer it names is confirmed against the list the maker offers now, and the sidecar freezes the
// analysis's material into a plan ("ai-prepare") for that offer and the signed-in account. The
// sidecar keeps the plan; the front end keeps its manifest and names it by its planId later.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "services/account/auth_token.hpp"
#include "services/paid_model/watermark_ai_stages.hpp"
#include "types/paid_model_option.hpp"
#include "types/paid_model_requests.hpp"

namespace wendle::services::paid_model {

// Whether the request asks for a plan the sidecar may make: mode "review" or
// "review_and_discover", 1 to 5 pages, a goal of 1 to 2000 characters, at most 2000 characters
// of requirements to keep, round 1 to 10. Characters are Unicode scalar values.
bool check_ai_preparation(const types::AiPreparation& request);

// The first offer in list order with the request's configuration id, version and pricing version
// that passes check_paid_model_option; an offer that matches but fails the check is passed over.
std::optional<types::PaidModelOption> choose_offer_for_plan(
    std::span<const types::PaidModelOption> offers, const types::AiPreparation& request);

// The "ai-prepare" body for the chosen offer and the account of `token`.
base::JsonValue ai_plan_body(const types::AiPreparation& request,
                             const types::PaidModelOption& offer, std::string_view token);

// Checks the request, reads the model list anew with the stored login and has the sidecar prepare
// the plan; the manifest as the sidecar answered it. Errors: "watermark_ai_request_invalid",
// "model_login_required", those of send_paid_model_request, "model_response_invalid" (a list that
// is not an array of offers), "model_configuration_changed" (no valid offer of the request's
// configuration and versions), and those of the stage post (the session id is first looked at
// there).
[[nodiscard]] base::Result<base::JsonValue> prepare_watermark_ai_plan(
    const account::AuthTokenStorage& storage, const PostAiStage& post_stage,
    std::string_view session_id, const types::AiPreparation& request);

}  // namespace wendle::services::paid_model
