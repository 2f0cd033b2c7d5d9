// The lease of a model ticket while its run lasts, against the real stand-in maker: the first
// renewal at once, one a period after, none after the run's end, a renewal in flight abandoned
// when the run ends, and what each renewal leaves in the trace.
#include "services/agent/agent_lease.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "maker_standin.hpp"
#include "services/agent/agent_api.hpp"
#include "tests/app/process_test_support.hpp"
#include "tests/support/stderr_capture.hpp"

namespace wendle::services::agent {
namespace agent_lease_test {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kToken = "token-of-the-test";

class AgentLease : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = test::MakerStandin::start({});
    ASSERT_TRUE(started) << started.error().code;
    maker = std::move(*started);
    ASSERT_TRUE(maker->add_token(kToken, {{"id", 1}}));
    auto made = make_agent_http_client();
    ASSERT_TRUE(made);
    client = *made;
    api = agent_api(maker->origin());
  }

  LeaseRenewal renewal() {
    return LeaseRenewal{.client = *client,
                        .url = api.renew,
                        .ticket = "model-ticket-9",
                        .run_id = "agent-run-9",
                        .login_token = [this]() { return token; }};
  }

  // The renewals the stand-in got, in order.
  std::size_t renewals() {
    std::size_t count = 0;
    for (const json& request : maker->requests()) count += request["path"] == "/api/agent/renew";
    return count;
  }

  // A run that ends with `outcome` after `after`, on a thread of its own.
  std::thread run_ending(std::shared_ptr<AgentRunState> run, std::chrono::milliseconds after,
                         AgentRunOutcome outcome) {
    return std::thread([run, after, outcome = std::move(outcome)]() mutable {
      AgentRunEndSignal signal(run);
      std::this_thread::sleep_for(after);
      signal.send(std::move(outcome));
    });
  }

  std::unique_ptr<test::MakerStandin> maker;
  std::shared_ptr<const maker_api::HttpClient> client;
  AgentApi api;
  std::optional<std::string> token = kToken;
  app::testing::ScopedEnvironmentVariable trace_on{"PDF_AGENT_TRACE", "1"};
};

TEST_F(AgentLease, RenewsAtOnceThenEveryPeriodAndNeverAfterTheRun) {
  auto run = std::make_shared<AgentRunState>();
  test::StderrCapture capture;
  std::thread ends = run_ending(run, 1100ms, base::JsonValue{{"kind", "answer"}});
  const auto outcome = keep_lease_until_run_ends(*run, renewal(), 500ms);
  ends.join();
  capture.restore();
  ASSERT_TRUE(outcome && *outcome);
  EXPECT_EQ((**outcome)["kind"], "answer");
  // At 0, 500 and 1000 ms.
  EXPECT_EQ(renewals(), 3u);
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(renewals(), 3u);
  // The stand-in does not know the ticket: each renewal is refused, and traced so.
  const auto lines = capture.lines_starting("[agent-trace] ");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            R"([agent-trace] {"runId":"agent-run-9","stage":"lease.renew","status":"rejected"})");
}

TEST_F(AgentLease, ARunThatEndedBeforeTheFirstTickTakesNoRenewal) {
  auto run = std::make_shared<AgentRunState>();
  { AgentRunEndSignal(run).send(base::fail("sidecar_unavailable")); }
  const auto outcome = keep_lease_until_run_ends(*run, renewal(), 50ms);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->error().code, "sidecar_unavailable");
  EXPECT_EQ(renewals(), 0u);
}

TEST_F(AgentLease, ARunWithoutAnOutcomeEndsTheLoopWithNone) {
  auto run = std::make_shared<AgentRunState>();
  std::thread ends(
      [signal = AgentRunEndSignal(run)]() mutable { std::this_thread::sleep_for(100ms); });
  EXPECT_FALSE(keep_lease_until_run_ends(*run, renewal(), 30s).has_value());
  ends.join();
}

TEST_F(AgentLease, ARenewalInFlightIsAbandonedWhenTheRunEndsAndTracedNowhere) {
  ASSERT_TRUE(maker->script({{"/api/agent/renew", {{{"stall", "head"}}}}}));
  auto run = std::make_shared<AgentRunState>();
  test::StderrCapture capture;
  std::thread ends = run_ending(run, 300ms, base::JsonValue(1));
  const auto start = Clock::now();
  const auto outcome = keep_lease_until_run_ends(*run, renewal(), 30s);
  const auto took = Clock::now() - start;
  ends.join();
  capture.restore();
  ASSERT_TRUE(outcome && *outcome);
  EXPECT_EQ(renewals(), 1u);
  // libcurl looks at the stop at least once a second.
  EXPECT_LT(took, 3s);
  EXPECT_TRUE(capture.lines_starting("[agent-trace] ").empty()) << capture.text();
}

TEST_F(AgentLease, WithoutAUsableTokenATickSendsAndTracesNothing) {
  for (std::optional<std::string> none :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    token = none;
    auto run = std::make_shared<AgentRunState>();
    test::StderrCapture capture;
    std::thread ends = run_ending(run, 250ms, base::JsonValue(1));
    ASSERT_TRUE(keep_lease_until_run_ends(*run, renewal(), 100ms));
    ends.join();
    capture.restore();
    EXPECT_EQ(renewals(), 0u);
    EXPECT_TRUE(capture.lines_starting("[agent-trace] ").empty());
  }
}

TEST_F(AgentLease, ATickDueDuringASlowRenewalComesRightAfterItNotInABurst) {
  // The first renewal takes 600 ms, longer than two periods of 250 ms.
  ASSERT_TRUE(maker->script({{"/api/agent/renew", {{{"delayMs", 600}, {"json", {{"code", 0}}}}}}}));
  auto run = std::make_shared<AgentRunState>();
  test::StderrCapture capture;
  std::thread ends = run_ending(run, 1000ms, base::JsonValue(1));
  ASSERT_TRUE(keep_lease_until_run_ends(*run, renewal(), 250ms));
  ends.join();
  capture.restore();
  // 0 ms (600 ms long), 600 ms (the late tick), 850 ms; not two at 600 ms.
  EXPECT_EQ(renewals(), 3u);
  const auto lines = capture.lines_starting("[agent-trace] ");
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            R"([agent-trace] {"runId":"agent-run-9","stage":"lease.renew","status":"renewed"})");
}

}  // namespace agent_lease_test
}  // namespace wendle::services::agent
