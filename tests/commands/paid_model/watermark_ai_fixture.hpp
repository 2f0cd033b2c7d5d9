// The watermark AI's test bench: the real stand-in engine with a document that carries real
// watermarks, analysed; the real stand-in maker with a signed-in user; and helpers that prepare a
// plan and open a fee budget through the commands, as the front end does.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/commands/command_fixture.hpp"
#include "tests/editor/router/watermark_document.hpp"

namespace wendle::commands::test {

inline constexpr const char* kAiSession = "session-1";
inline constexpr std::string_view kAiService = "/kelvor.sidecar.v2.WatermarkAiService/";

class WatermarkAiFixture : public CommandFixture {
 protected:
  static std::string code_of(const app::testing::CallResult& result) {
    return result.answer ? std::string() : result.answer.error().code;
  }

  static nlohmann::json json_of(const app::testing::CallResult& result) {
    EXPECT_TRUE(result.answer) << code_of(result);
    if (!result.answer) return {};
    return nlohmann::json::parse(std::get<app::JsonText>(*result.answer).text);
  }

  // The two-page watermarked document open as kAiSession and analysed; the analysis's id.
  std::string open_and_analyse() {
    const auto path = dir.path() / "marked.pdf";
    std::ofstream(path, std::ios::binary) << editor::test_support::watermarked_pdf();
    EXPECT_EQ(open_session(path)["sessionId"], kAiSession);
    const nlohmann::json analysis = json_of(call(
        "editor_watermark_command",
        {{"sessionId", kAiSession},
         {"request", {{"action", "analyze"}, {"pages", {0, 1}}, {"revision", "revision-1-1"}}}}));
    EXPECT_EQ(analysis["total"], 2) << analysis.dump();
    return analysis.value("analysisId", "");
  }

  // The request of watermark_ai_prepare for the stand-in maker's first offer (glm, id 1).
  static nlohmann::json plan_request(const std::string& analysis_id) {
    return {{"analysisId", analysis_id},
            {"configId", 1},
            {"version", 1},
            {"pricingVersion", 1},
            {"pages", {0, 1}},
            {"mode", "review"},
            {"goal", "找出页面上的水印"},
            {"keepRequirements", "正文保留"},
            {"roundId", 1}};
  }

  app::testing::CallResult prepare(const nlohmann::json& request,
                                   const std::string& session = kAiSession) {
    return call("watermark_ai_prepare", {{"sessionId", session}, {"request", request}});
  }

  // A plan of the analysed document; its manifest.
  nlohmann::json prepare_plan() { return json_of(prepare(plan_request(open_and_analyse()))); }

  // Opens the fee budget `id` on the first offer with a limit of `limit` micro-yuan.
  void open_budget(const std::string& id, std::int64_t limit = 5'000'000) {
    const nlohmann::json budget =
        json_of(call("watermark_paid_authorize", {{"request", {id, 1, 1, 1, limit, true}}}));
    ASSERT_EQ(budget["budgetId"], id) << budget.dump();
  }

  app::testing::CallResult send(const std::string& plan_id, const std::string& budget_id,
                                bool confirmed = true) {
    return call(
        "watermark_ai_send",
        {{"sessionId", kAiSession},
         {"request", {{"planId", plan_id}, {"budgetId", budget_id}, {"confirmed", confirmed}}}});
  }

  // The maker's requests to `path` (query left out).
  std::vector<nlohmann::json> maker_requests_to(const std::string& path) {
    std::vector<nlohmann::json> found;
    for (auto& request : maker().requests()) {
      if (request["path"] == path) found.push_back(std::move(request));
    }
    return found;
  }

  std::size_t engine_ai_calls(std::string_view method) {
    return engine_calls(std::string(kAiService) + std::string(method)).size();
  }

  wendle::test::MakerStandin& maker() { return *maker_in_use; }

  void SetUp() override {
    maker_in_use = &start_maker();
    sign_in();
  }

  wendle::test::MakerStandin* maker_in_use = nullptr;
};

}  // namespace wendle::commands::test
