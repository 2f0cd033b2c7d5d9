/*
 * Turns a user's request into the body of the "ai-prepare" stage and posts it. The request is
 * checked first, then the login token is read, the current model list fetched with it, and the
 * offer the request names looked up there. Model name, output limit and vision support are taken
 * from that fresh offer, not from the request. Each step returns its error at once, so the stage
 * is posted only when all before it succeeded.
 */
#include "services/paid_model/watermark_ai_plan.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "base/utf8.hpp"
#include "services/paid_model/paid_model_client.hpp"
#include "services/paid_model/paid_model_errors.hpp"
#include "services/paid_model/paid_model_offers.hpp"

namespace wendle::services::paid_model {
namespace {

constexpr std::size_t kMaxPlanPages = 5;
constexpr std::size_t kMaxPlanTextChars = 2000;
constexpr std::uint64_t kMaxRoundId = 10;

// The list as offers, every element read whole; whether each offer is valid is looked at only
// when one is chosen.
base::Result<std::vector<types::PaidModelOption>> decode_offer_list(base::JsonValue data) {
  // Differs from read_paid_model_offers in that an offer out of its bounds does not spoil the list
  // for the others; an element that cannot be decoded still does.
  if (!data.is_array()) return base::fail(kModelResponseInvalid, "the offers are not a list");
  std::vector<types::PaidModelOption> offers;
  offers.reserve(data.size());
  for (auto& element : data) {
    auto offer = types::decode_paid_model_option(std::move(element));
    if (!offer) return base::fail(kModelResponseInvalid, offer.error().message);
    offers.push_back(std::move(*offer));
  }
  return offers;
}

}  // namespace

bool check_ai_preparation(const types::AiPreparation& request) {
  // The goal must have text, while the requirements to keep may be empty. Lengths count
  // characters, not bytes: a goal of 2000 three-byte characters takes 6000 bytes and passes.
  return (request.mode == "review" || request.mode == "review_and_discover") &&
         !request.pages.empty() && request.pages.size() <= kMaxPlanPages && !request.goal.empty() &&
         base::utf8_char_count(request.goal) <= kMaxPlanTextChars &&
         base::utf8_char_count(request.keep_requirements) <= kMaxPlanTextChars &&
         request.round_id >= 1 && request.round_id <= kMaxRoundId;
}

std::optional<types::PaidModelOption> choose_offer_for_plan(
    std::span<const types::PaidModelOption> offers, const types::AiPreparation& request) {
  auto chosen = std::ranges::find_if(offers, [&](const types::PaidModelOption& offer) {
    return offer.id == request.config_id && offer.version == request.version &&
           offer.pricing_version == request.pricing_version && check_paid_model_option(offer);
  });
  if (chosen == offers.end()) return std::nullopt;
  // Returned as a copy, so the result does not depend on the list behind the span.
  return *chosen;
}

base::JsonValue ai_plan_body(const types::AiPreparation& request,
                             const types::PaidModelOption& offer, std::string_view token) {
  // The account is named by the SHA-256 of the token, so the token itself is not in the body, and
  // a different token gives a different accountId. The configuration id is written as text, but
  // both versions stay numbers.
  return {{"analysisId", request.analysis_id},
          {"configuration",
           {{"accountId", base::sha256_hex(token)},
            {"configId", std::to_string(offer.id)},
            {"configVersion", offer.version},
            {"pricingVersion", offer.pricing_version},
            {"model", offer.model},
            {"maxOutputTokens", offer.max_output_tokens},
            {"visionSupported", offer.vision_supported}}},
          {"pages", request.pages},
          {"mode", request.mode},
          {"goal", request.goal},
          {"keepRequirements", request.keep_requirements},
          {"roundId", request.round_id}};
}

base::Result<base::JsonValue> prepare_watermark_ai_plan(const account::AuthTokenStorage& storage,
                                                        const PostAiStage& post_stage,
                                                        std::string_view session_id,
                                                        const types::AiPreparation& request) {
  if (!check_ai_preparation(request)) return base::fail(kWatermarkAiRequestInvalid);
  // Read once and used both for the list request and for the accountId. Calling
  // call_paid_model_api instead would read the storage separately, and a switch of account in
  // between could pair one login's list with another's id.
  const auto token = account::stored_auth_token(storage);
  if (!token) return model_login_required_error();
  auto data = send_paid_model_request("GET", kWatermarkModelListPath, *token, std::nullopt);
  if (!data) return base::fail(std::move(data.error()));
  auto offers = decode_offer_list(std::move(*data));
  if (!offers) return base::fail(std::move(offers.error()));
  const auto offer = choose_offer_for_plan(*offers, request);
  // Offers may have changed since the user chose; a new version or price is reported rather than
  // silently replaced by a similar offer.
  if (!offer) return base::fail(kModelConfigurationChanged);
  return post_stage(session_id, kAiPrepareStage, ai_plan_body(request, *offer, *token));
}

}  // namespace wendle::services::paid_model
