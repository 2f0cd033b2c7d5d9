// The grants broker's commands as the front end calls them: the status on the main thread, the
// grant as a task that reads the budget before the sidecar is asked, and every sign-in or
// sign-out revoking the grants.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/paid_ai_grants/grant_entry.hpp"
#include "tests/commands/command_fixture.hpp"

namespace wendle::commands::test {
namespace {

using app::testing::answer_text;
using nlohmann::json;
namespace grants_service = services::paid_ai_grants;

const std::string kGrantId(32, 'a');

class AgentGrantCommands : public CommandFixture {
 protected:
  // The sign-in made here is the first step of the account epoch; the sign-out test counts on it
  // when it expects 2.
  void SetUp() override {
    maker_in_use = &start_maker();
    sign_in();
  }

  // A pending grant of session "s-1" under the signed-in token, as the grant command stores one.
  grants_service::GrantHandle hold_pending_grant() {
    // The state is not set below, so the entry keeps its initial one, which the status reports as
    // `pending`.
    auto entry = std::make_shared<grants_service::AgentAiGrantEntry>();
    entry->grant_id = kGrantId;
    entry->session_id = "s-1";
    entry->plan_id = "plan-1";
    entry->budget_id = "wm-1";
    entry->account_token = "token-of-the-test";
    entry->deadline = std::chrono::steady_clock::now() + grants_service::kGrantLifetime;
    // Both members come back unchanged in the status answer.
    entry->inspection = {{"analysisId", "an-1"}, {"artifactRevisionId", "rev-1"}};
    (*app().states().agent_ai_grants.grants.lock().guard)[kGrantId] = entry;
    return entry;
  }

  // Not owned: it points at the object `start_maker` returns by reference.
  wendle::test::MakerStandin* maker_in_use = nullptr;
};

TEST_F(AgentGrantCommands, TheStatusRunsOnTheCallingThreadAndRevokes) {
  auto entry = hold_pending_grant();
  auto shown = call("watermark_ai_agent_grant_status",
                    {{"sessionId", "s-1"}, {"grantId", kGrantId}, {"revoke", false}});
  // The answer is there before the dispatch returns, so the command must not be moved to a task.
  EXPECT_FALSE(shown.on_pool_thread);
  EXPECT_TRUE(shown.before_dispatch_returned);
  json status = json::parse(answer_text(shown.answer));
  // The remaining time depends on how fast the test runs, so it is checked as a range and then
  // erased, which lets the rest be compared as a whole.
  EXPECT_GT(status["expiresInSeconds"], 200);
  EXPECT_LT(status["expiresInSeconds"], 300);
  status.erase("expiresInSeconds");
  EXPECT_EQ(status, json({{"analysisId", "an-1"},
                          {"artifactRevisionId", "rev-1"},
                          {"grantId", kGrantId},
                          {"maxPaidCalls", 1},
                          {"revoked", false},
                          {"state", "pending"}}));
  const json revoked =
      json::parse(answer_text(call("watermark_ai_agent_grant_status",
                                   {{"sessionId", "s-1"}, {"grantId", kGrantId}, {"revoke", true}})
                                  .answer));
  EXPECT_EQ(revoked["state"], "revoked");
  // A well-formed id that is not in the table gets the same code as an expired grant.
  EXPECT_EQ(
      answer_text(call("watermark_ai_agent_grant_status",
                       {{"sessionId", "s-1"}, {"grantId", std::string(32, 'b')}, {"revoke", false}})
                      .answer),
      "error:watermark_ai_grant_expired");
  // `revoke` has no default; leaving it out is an argument error, not a plain status request.
  EXPECT_EQ(answer_text(call("watermark_ai_agent_grant_status",
                             {{"sessionId", "s-1"}, {"grantId", kGrantId}})
                            .answer),
            "error:invalid args `revoke` for command `watermark_ai_agent_grant_status`: command "
            "watermark_ai_agent_grant_status missing required key revoke");
}

TEST_F(AgentGrantCommands, ASignOutRevokesEveryPendingGrant) {
  auto entry = hold_pending_grant();
  EXPECT_EQ(answer_text(call("auth_logout", json::object()).answer), R"({"authenticated":false})");
  // The test's own pointer keeps the entry alive, so this reads the flag whatever became of the
  // table.
  EXPECT_TRUE(entry->revoked.load());
  // The temporary guard lives to the end of the full expression, so the state is compared under
  // its lock.
  EXPECT_EQ(*entry->state.lock().guard, grants_service::GrantState::revoked);
  EXPECT_EQ(app().states().agent_ai_grants.account_epoch.load(), 2u);  // sign-in, sign-out
}

TEST_F(AgentGrantCommands, AGrantReadsTheBudgetBeforeTheSidecarRefusesABadSession) {
  ASSERT_TRUE(maker_in_use->script(
      {{"/api/model-paid/budgets/wm-1",
        {{{"json",
           {{"code", 0},
            {"data",
             {{"configId", 1}, {"version", 1}, {"pricingVersion", 1}, {"callsUsed", 0}}}}}}}}}));
  // The array form, in the order grant id, plan id, budget id, confirmation.
  const json request = {kGrantId, "plan-1", "wm-1", true};
  EXPECT_EQ(
      answer_text(
          call("watermark_ai_agent_grant", {{"sessionId", "bad/id"}, {"request", request}}).answer),
      "error:watermark_ai_request_invalid");
  // The budget request went out although the session id is bad, which fixes the order: budget
  // first, then the session check, and the sidecar not at all.
  EXPECT_EQ(maker_in_use->requests().back()["path"], "/api/model-paid/budgets/wm-1");
  EXPECT_TRUE(engine_calls().empty()) << "the sidecar was started";

  EXPECT_EQ(answer_text(call("watermark_ai_agent_grant", {{"sessionId", "s-1"},
                                                          {"request",
                                                           {{"grantId", kGrantId},
                                                            {"planId", "p"},
                                                            {"budgetId", "b"},
                                                            {"confirmed", true},
                                                            {"x", 1}}}})
                            .answer),
            "error:invalid args `request` for command `watermark_ai_agent_grant`: unknown field "
            "`x`, expected one of `grantId`, `planId`, `budgetId`, `confirmed`");
}

}  // namespace
}  // namespace wendle::commands::test
