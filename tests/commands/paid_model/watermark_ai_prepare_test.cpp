// Preparing a watermark AI plan as the front end calls it, against the real stand-in engine and
// maker: what is refused before any traffic, the offer confirmed against the list the maker
// offers now, and the body the sidecar freezes its plan from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "tests/commands/paid_model/watermark_ai_fixture.hpp"

namespace wendle::commands::test {
namespace {

using nlohmann::json;

constexpr const char* kModelsPath = "/api/model-paid/models";

json offer(std::int64_t id, const std::string& provider, const std::string& model) {
  return {{"id", id},
          {"version", 1},
          {"pricingVersion", 1},
          {"provider", provider},
          {"model", model},
          {"visionSupported", false},
          {"maxInputTokens", 8000},
          {"maxOutputTokens", 1000},
          {"hitRate", 0},
          {"missRate", 0},
          {"outputRate", 0},
          {"reservationUpper", 40}};
}

json model_list(json offers) {
  return {{kModelsPath, {{{"json", {{"code", 0}, {"data", std::move(offers)}}}}}}};
}

class WatermarkAiPrepare : public WatermarkAiFixture {};

TEST_F(WatermarkAiPrepare, ARequestOutOfBoundsIsRefusedBeforeAnyTraffic) {
  const json valid = plan_request("analysis-1");
  auto with = [&](const char* key, json value) {
    json request = valid;
    request[key] = std::move(value);
    return request;
  };
  const std::vector<json> refused = {
      with("mode", "Review"),
      with("mode", ""),
      with("pages", json::array()),
      with("pages", {0, 1, 2, 3, 4, 5}),
      with("goal", ""),
      with("goal", std::string(2001, 'g')),
      with("keepRequirements", std::string(2001, 'k')),
      with("roundId", 0),
      with("roundId", 11),
  };
  for (const json& request : refused) {
    EXPECT_EQ(code_of(prepare(request)), "watermark_ai_request_invalid") << request.dump();
  }
  // A tenth member, or an array of eight, is no request at all.
  EXPECT_TRUE(code_of(prepare(with("extra", 1))).starts_with("invalid args `request`"));
  json eight = {"analysis-1", 1, 1, 1, {0}, "review", "goal", ""};
  EXPECT_EQ(code_of(prepare(eight)),
            "invalid args `request` for command `watermark_ai_prepare`: invalid length 8, expected "
            "struct AiPreparation with 9 elements");
  EXPECT_TRUE(maker().requests().empty());
  EXPECT_TRUE(engine_calls().empty()) << "the engine was started";

  ASSERT_TRUE(
      services::account::clear_auth_token(app::auth_token_storage(app(), app().states().auth)));
  EXPECT_EQ(code_of(prepare(valid)), "model_login_required");
  EXPECT_TRUE(maker().requests().empty());
}

TEST_F(WatermarkAiPrepare, TheOfferMustStillBeOnTheListAndValid) {
  // The only offer of the quoted configuration is of an unknown provider, or names a model of
  // 129 bytes: it is passed over.
  ASSERT_TRUE(maker().script(model_list(
      {offer(1, "openai", "gpt"), offer(1, "glm", std::string(129, 'm')), offer(2, "glm", "x")})));
  EXPECT_EQ(code_of(prepare(plan_request("analysis-1"))), "model_configuration_changed");
  ASSERT_TRUE(maker().script(model_list(json{{"not", "a list"}})));
  EXPECT_EQ(code_of(prepare(plan_request("analysis-1"))), "model_response_invalid");
  ASSERT_TRUE(maker().script(model_list({offer(1, "glm", "x"), {{"id", 1}}})));
  EXPECT_EQ(code_of(prepare(plan_request("analysis-1"))), "model_response_invalid");
  // A session id is looked at only once the list was read, and before the sidecar is reached.
  EXPECT_EQ(code_of(prepare(plan_request("analysis-1"), "bad/id")), "watermark_ai_request_invalid");
  EXPECT_EQ(maker().requests().size(), 4u);
  EXPECT_TRUE(engine_calls().empty()) << "the engine was started";
}

TEST_F(WatermarkAiPrepare, TheSidecarFreezesThePlanForTheFirstValidOfferAndTheAccount) {
  const std::string analysis_id = open_and_analyse();
  ASSERT_TRUE(maker().script(
      model_list({offer(1, "glm", std::string(129, 'm')), offer(1, "deepseek", "the-valid-one"),
                  offer(1, "glm", "a-later-one")})));
  json request = plan_request(analysis_id);
  request["goal"] = "  找出页面上的水印  ";
  const json manifest = json_of(prepare(request));
  ASSERT_TRUE(manifest.contains("planId")) << manifest.dump();
  EXPECT_EQ(manifest["analysisId"], analysis_id);
  EXPECT_EQ(manifest["candidateCount"], 2);
  EXPECT_EQ(manifest["maxCalls"], 10);

  const auto prepared = engine_calls(std::string(kAiService) + "Prepare");
  ASSERT_EQ(prepared.size(), 1u);
  // libprotobuf's JSON writes 64-bit integers as texts.
  EXPECT_EQ(prepared[0]["request"]["command"],
            json({{"analysisId", analysis_id},
                  {"configuration",
                   {{"accountId", base::sha256_hex(std::string("token-of-the-test"))},
                    {"configId", "1"},
                    {"configVersion", "1"},
                    {"pricingVersion", "1"},
                    {"model", "the-valid-one"},
                    {"maxOutputTokens", 1000},
                    {"visionSupported", false}}},
                  {"pages", {0, 1}},
                  {"mode", "review"},
                  {"goal", "  找出页面上的水印  "},
                  {"keepRequirements", "正文保留"},
                  {"roundId", "1"}}));
  // The sidecar answers for an analysis it does not know.
  EXPECT_TRUE(code_of(prepare(plan_request(""))).starts_with("editor_resource_not_found:"));
}

}  // namespace
}  // namespace wendle::commands::test
