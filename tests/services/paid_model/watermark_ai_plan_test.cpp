// The plan request's limits, the offer it is bound to, and the body the sidecar freezes the plan
// from.
#include "services/paid_model/watermark_ai_plan.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.hpp"

namespace wendle::services::paid_model {
namespace {

using nlohmann::json;

// Tests the three steps that lead from a plan request to the body for the sidecar:
// check_ai_preparation holds the request to its limits, choose_offer_for_plan finds the offer it
// was quoted for, and ai_plan_body writes the two out together. valid_request and offer share
// version 3 and pricing version 4, so offer(42) fits the request as it stands. The cases start
// from these values and change what they test, so the defaults of the two helpers must stay in
// step.
types::AiPreparation valid_request() {
  return {.analysis_id = "analysis-1",
          .config_id = 42,
          .version = 3,
          .pricing_version = 4,
          .pages = {0, 1},
          .mode = "review",
          .goal = "find the stamps",
          .keep_requirements = "",
          .round_id = 1};
}

types::PaidModelOption offer(std::int64_t id, std::string provider = "glm",
                             std::string model = "glm-4v") {
  return {.id = id,
          .version = 3,
          .pricing_version = 4,
          .provider = std::move(provider),
          .model = std::move(model),
          .vision_supported = true,
          .max_input_tokens = 1000,
          .max_output_tokens = 2000,
          .hit_rate = 0,
          .miss_rate = 1,
          .output_rate = 2,
          .reservation_upper = 100};
}

TEST(CheckAiPreparation, HoldsTheModesPagesTextsAndRoundsWithinTheirBounds) {
  // 2000 characters of three bytes each.
  std::string longest_goal;
  // The limit counts characters, not bytes: this goal is 6,000 bytes long and passes, while one
  // more letter makes 2,001 characters and is refused.
  for (int i = 0; i < 2000; ++i) longest_goal += "\xe6\xb0\xb4";
  // Each case changes a fresh valid request, so no change leaks into the next one.
  auto with = [](auto change) {
    types::AiPreparation request = valid_request();
    change(request);
    return request;
  };
  const types::AiPreparation accepted[] = {
      valid_request(),
      with([](auto& r) { r.mode = "review_and_discover"; }),
      with([](auto& r) {
        // Five pages are the most, and this check does not mind repeats.
        r.pages = {4, 4, 4, 4, 4};
      }),
      with([&](auto& r) { r.goal = longest_goal; }),
      with([&](auto& r) { r.keep_requirements = longest_goal; }),
      with([](auto& r) { r.round_id = 10; }),
      with([](auto& r) { r.analysis_id = ""; }),
  };
  for (const auto& request : accepted) EXPECT_TRUE(check_ai_preparation(request)) << request.mode;
  // The mode must match exactly, so a capital or a trailing space refuses it. There must be one to
  // five pages and a round from 1 to 10. The goal may not be empty, though the requirements to
  // keep may.
  const types::AiPreparation refused[] = {
      with([](auto& r) { r.mode = "Review"; }),
      with([](auto& r) { r.mode = ""; }),
      with([](auto& r) { r.mode = "review "; }),
      with([](auto& r) { r.pages = {}; }),
      with([](auto& r) { r.pages = {0, 1, 2, 3, 4, 5}; }),
      with([](auto& r) { r.goal = ""; }),
      with([&](auto& r) { r.goal = longest_goal + "g"; }),
      with([&](auto& r) { r.keep_requirements = longest_goal + "k"; }),
      with([](auto& r) { r.round_id = 0; }),
      with([](auto& r) { r.round_id = 11; }),
  };
  for (const auto& request : refused) {
    EXPECT_FALSE(check_ai_preparation(request))
        << request.mode << " " << request.pages.size() << " " << request.goal.size() << " "
        << request.round_id;
  }
}

TEST(ChooseOfferForPlan, TakesTheFirstValidOfferOfTheQuotedConfiguration) {
  const types::AiPreparation request = valid_request();
  auto other_version = offer(42);
  other_version.version = 2;
  // The first four each miss on one point: the id 41, the version 2, the provider openai, and a
  // model name of 129 characters. The last two both fit, so their order decides and "first" wins.
  const std::vector<types::PaidModelOption> offers = {
      offer(41),
      other_version,
      offer(42, "openai"),
      offer(42, "glm", std::string(129, 'm')),
      offer(42, "deepseek", "first"),
      offer(42, "glm", "second"),
  };
  auto chosen = choose_offer_for_plan(offers, request);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->model, "first");
  // Without a fitting offer nothing is chosen, not even the nearest one.
  EXPECT_FALSE(choose_offer_for_plan(std::span(offers).first(4), request));
  types::AiPreparation negative = request;
  // The offers hold 42, so a negative id must not match by losing its sign.
  negative.config_id = -42;
  EXPECT_FALSE(choose_offer_for_plan(offers, negative));
}

TEST(AiPlanBody, NamesTheOfferAndTheAccountOfTheToken) {
  types::AiPreparation request = valid_request();
  request.goal = "  untrimmed  ";
  const json body = ai_plan_body(request, offer(42), "t");
  // The id goes out as the text "42" but the versions as numbers, the form that the metered call's
  // materials have as well. The goal keeps its outer spaces, the provider is left out, and the
  // token appears only as its digest.
  EXPECT_EQ(body, json({{"analysisId", "analysis-1"},
                        {"configuration",
                         {{"accountId", base::sha256_hex("t")},
                          {"configId", "42"},
                          {"configVersion", 3},
                          {"pricingVersion", 4},
                          {"model", "glm-4v"},
                          {"maxOutputTokens", 2000},
                          {"visionSupported", true}}},
                        {"pages", {0, 1}},
                        {"mode", "review"},
                        {"goal", "  untrimmed  "},
                        {"keepRequirements", ""},
                        {"roundId", 1}}));
  // A SHA-256 in hex has 64 characters, however long the token is.
  EXPECT_EQ(ai_plan_body(request, offer(42), std::string(10'000, 'x'))["configuration"]["accountId"]
                .get<std::string>()
                .size(),
            64u);
}

}  // namespace
}  // namespace wendle::services::paid_model
