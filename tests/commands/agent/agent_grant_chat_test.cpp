// An agent chat that takes up the session's pending watermark-AI grant, against the real stand-in
// engine and maker: the grant made through the commands as the front end makes it, the binding
// in the chat's run body, the stand-in agent's claim at the grant listener (the one it was given,
// one with a wrong nonce, or none) and the state the grant is left in once the run has ended.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "base/sha256.hpp"
#include "tests/commands/paid_model/watermark_ai_fixture.hpp"

namespace wendle::commands::test {
namespace agent_grant_chat_test {

using nlohmann::json;

constexpr const char* kStartChat = "/kelvor.sidecar.v2.AgentService/StartChat";
constexpr const char* kInspect = "/kelvor.sidecar.v2.WatermarkAiService/Inspect";
constexpr const char* kToken = "token-of-the-test";

class AgentGrantChat : public WatermarkAiFixture {
 protected:
  // A prepared plan, its budget and a pending grant `grant_id` of the session for both.
  void grant(const std::string& grant_id) {
    if (plan_id.empty()) {
      plan_id = prepare_plan().value("planId", "");
      ASSERT_FALSE(plan_id.empty());
      open_budget("wm-agent");
    }
    const json granted = json_of(
        call("watermark_ai_agent_grant",
             {{"sessionId", kAiSession}, {"request", {grant_id, plan_id, "wm-agent", true}}}));
    ASSERT_EQ(granted["state"], "pending") << granted.dump();
  }

  std::string grant_state(const std::string& grant_id) {
    const json status =
        json_of(call("watermark_ai_agent_grant_status",
                     {{"sessionId", kAiSession}, {"grantId", grant_id}, {"revoke", false}}));
    EXPECT_EQ(status["revoked"], true) << "a run's end lets go of its grant";
    return status.value("state", "");
  }

  app::testing::CallResult chat() {
    return call("editor_agent_chat", {{"sessionId", kAiSession},
                                      {"question", "Which marks may go?"},
                                      {"configId", 2},
                                      {"history", json::array()}});
  }

  // The command of each chat the engine started, as its call log shows it.
  std::vector<json> chat_commands() {
    std::vector<json> commands;
    for (const json& call : engine_calls(kStartChat))
      commands.push_back(call["request"]["command"]);
    return commands;
  }

  // What the stand-in agent sent and got back, one line per grant it was given.
  std::vector<json> claims() {
    std::vector<json> lines;
    std::ifstream in(dir.path() / "claims.jsonl");
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
  }

  std::string plan_id;

 private:
  app::testing::ScopedEnvironmentVariable claim_log_{"KELVOR_STANDIN_CLAIM_LOG",
                                                     (dir.path() / "claims.jsonl").string()};
};

TEST_F(AgentGrantChat, TheAgentsClaimOfItsBoundGrantIsAnsweredCompleteAndTheGrantReadsComplete) {
  const std::string grant_id(32, 'a');
  grant(grant_id);
  const auto result = chat();
  EXPECT_EQ(json_of(result)["answer"], "The document has one page.");

  // The run's body carried the binding: the grant, its plan and inspection, the account, the run,
  // the listener's port and the nonce (which the engine's log never shows).
  const auto commands = chat_commands();
  ASSERT_EQ(commands.size(), 1u);
  const json binding = commands[0]["watermarkAiGrant"];
  ASSERT_TRUE(binding.is_object()) << commands[0].dump();
  ASSERT_TRUE(binding["port"].is_number_unsigned()) << binding.dump();
  const std::uint16_t listener_port = binding["port"];
  EXPECT_GT(listener_port, 0);
  EXPECT_EQ(binding["nonce"], "[redacted]");
  EXPECT_EQ(binding["grantId"], grant_id);
  EXPECT_EQ(binding["planId"], plan_id);
  EXPECT_EQ(binding["runId"], "agent-run-1");
  EXPECT_EQ(binding["accountId"], base::sha256_hex(std::string(kToken)));
  EXPECT_FALSE(binding.value("analysisId", "").empty());
  EXPECT_FALSE(binding.value("artifactRevisionId", "").empty());

  // The agent claimed the call on that port; the reply frame reports it complete.
  const auto sent = claims();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["claim"], "right");
  EXPECT_EQ(sent[0]["port"], listener_port);
  ASSERT_TRUE(sent[0]["reply"].is_string()) << sent[0].dump();
  const std::string reply_text = sent[0]["reply"];
  const json reply = json::parse(reply_text);
  EXPECT_EQ(reply["status"], "complete") << reply_text;
  EXPECT_EQ(reply["grantId"], grant_id);
  EXPECT_EQ(reply["planId"], plan_id);
  EXPECT_EQ(reply["runId"], "agent-run-1");
  EXPECT_EQ(reply["artifactRevisionId"], binding["artifactRevisionId"]);
  EXPECT_EQ(reply["cached"], false);
  EXPECT_TRUE(std::regex_match(
      reply.value("billedRequestId", ""),
      std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << reply_text;
  EXPECT_TRUE(reply["usage"].is_object()) << reply_text;
  // Written compact, its keys in byte order.
  EXPECT_EQ(reply.dump(), reply_text);

  // The one paid call ran through the sidecar and the budget, and the grant reads complete.
  EXPECT_EQ(engine_ai_calls("Begin"), 1u);
  EXPECT_EQ(engine_ai_calls("Accept"), 1u);
  EXPECT_EQ(json_of(call("watermark_paid_status", {{"budgetId", "wm-agent"}}))["callsUsed"], 1);
  EXPECT_EQ(grant_state(grant_id), "complete");

  // The binding went to the sidecar's agent only.
  for (const auto& event : port.events()) {
    EXPECT_EQ(event.payload.dump().find("watermarkAiGrant"), std::string::npos) << event.name;
  }
}

TEST_F(AgentGrantChat, AClaimWithAWrongNonceOrNoneLeavesTheGrantRevokedAfterTheRun) {
  script(R"("/kelvor.sidecar.v2.AgentService/StartChat": [)"
         R"({"calls": 1, "grantClaim": "wrongNonce"}, {"calls": 1, "grantClaim": "none"}])");
  const std::vector<std::string> claimed = {"wrongNonce", "none"};
  for (std::size_t i = 0; i < claimed.size(); ++i) {
    const std::string grant_id(32, static_cast<char>('a' + i));
    grant(grant_id);
    EXPECT_EQ(json_of(chat())["kind"], "answer") << claimed[i];
    const auto sent = claims();
    ASSERT_EQ(sent.size(), i + 1);
    EXPECT_EQ(sent[i]["claim"], claimed[i]);
    EXPECT_TRUE(sent[i]["reply"].is_null()) << sent[i].dump();
    EXPECT_EQ(grant_state(grant_id), "revoked") << claimed[i];
  }
  EXPECT_EQ(engine_ai_calls("Begin"), 0u);
  EXPECT_EQ(json_of(call("watermark_paid_status", {{"budgetId", "wm-agent"}}))["callsUsed"], 0);
}

TEST_F(AgentGrantChat, ARefusedInspectionRevokesTheGrantAndTheChatGoesOnWithoutIt) {
  // The grant command's own inspection passes; the chat's is refused.
  script(std::string(R"(")") + kInspect +
         R"(": [{"calls": 1}, {"calls": 1, "status": {"code": 9, "errorDetail": )"
         R"({"reasonCode": "editor_revision_conflict"}}}])");
  const std::string grant_id(32, 'a');
  grant(grant_id);
  EXPECT_EQ(json_of(chat())["answer"], "The document has one page.");
  EXPECT_EQ(engine_calls(kInspect).size(), 2u);
  const auto commands = chat_commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_FALSE(commands[0].contains("watermarkAiGrant")) << commands[0].dump();
  EXPECT_TRUE(claims().empty());
  EXPECT_EQ(grant_state(grant_id), "revoked");
}

}  // namespace agent_grant_chat_test
}  // namespace wendle::commands::test
