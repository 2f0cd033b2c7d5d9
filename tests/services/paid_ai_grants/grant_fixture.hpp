// The grants broker's test bench: the real stand-in maker with a signed-in account and an opened
// fee budget, a broker on a clock the test turns by hand, and a stand-in for the sidecar's
// inspection that answers as the test says. Every change of the stored token revokes all
// grants, as it does in the program.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/sha256.hpp"
#include "services/paid_ai_grants/grant_commands.hpp"
#include "services/paid_ai_grants/grant_entry.hpp"
#include "services/paid_model/paid_model_client.hpp"
#include "tests/services/paid_model/paid_model_fixture.hpp"

namespace wendle::services::paid_ai_grants::testing {

using nlohmann::json;

// A grant id made of one repeated hexadecimal digit.
inline std::string grant_id(char digit = 'a') { return std::string(32, digit); }

// A lock left broken, as by a holder that failed while holding it.
template <class T>
void break_lock(base::PoisonableMutex<T>& mutex) {
  try {
    auto held = mutex.lock();
    throw 1;
  } catch (int) {
  }
}

class GrantFixture : public paid_model::testing::PaidModelFixture {
 protected:
  void SetUp() override {
    PaidModelFixture::SetUp();
    storage.revoke_all_agent_ai_grants = [this] {
      ++revocations;
      revoke_all_agent_ai_grants(grants);
    };
    sign_in(kToken);
    auto budget = paid_model::send_paid_model_request("POST", "/api/model-paid/budgets", kToken,
                                                      json{{"budgetId", "wm-1"},
                                                           {"configId", 1},
                                                           {"version", 1},
                                                           {"pricingVersion", 1},
                                                           {"limitAmount", 5000000},
                                                           {"confirmed", true}});
    ASSERT_TRUE(budget) << budget.error().code;
  }

  static constexpr const char* kToken = "token-of-the-grant";

  // The inspection of the budget's configuration, as the sidecar would answer it.
  static json inspection() {
    return {{"planId", "plan-1"}, {"analysisId", "an-1"}, {"artifactRevisionId", "rev-1"},
            {"configId", "1"},    {"configVersion", 1},   {"pricingVersion", 1},
            {"state", "ready"}};
  }

  types::GrantRequest request(char digit = 'a', std::string budget = "wm-1") const {
    return {.grant_id = grant_id(digit),
            .plan_id = "plan-1",
            .budget_id = std::move(budget),
            .confirmed = true};
  }

  base::Result<json> grant(const types::GrantRequest& asked, const std::string& session = "s-1") {
    return grant_agent_ai({.grants = grants, .storage = storage, .inspect = inspect_as_told},
                          session, asked);
  }

  base::Result<json> status(const std::string& id, bool revoke = false,
                            const std::string& session = "s-1") {
    return query_agent_ai_grant(grants, storage, session, id, revoke);
  }

  std::string code_of(const base::Result<json>& result) {
    return result ? "ok " + result->value("state", std::string()) : result.error().code;
  }

  GrantHandle held(const std::string& id) {
    auto locked = grants.grants.lock();
    auto found = locked.guard->find(id);
    return found == locked.guard->end() ? nullptr : found->second;
  }

  void advance(std::chrono::seconds by) { now += by; }

  GrantTime now = std::chrono::steady_clock::now();
  AgentAiGrants grants{[this] { return now; }};
  int inspections = 0;
  json last_inspection_body;
  // What the sidecar answers the next inspections; the test may replace it.
  std::function<base::Result<json>(const std::string&, const json&)> sidecar =
      [](const std::string&, const json&) -> base::Result<json> { return inspection(); };
  InspectPlan inspect_as_told = [this](const std::string& session, json body) {
    ++inspections;
    last_inspection_body = body;
    return sidecar(session, body);
  };
};

}  // namespace wendle::services::paid_ai_grants::testing
