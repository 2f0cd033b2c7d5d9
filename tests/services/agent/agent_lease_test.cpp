// The lease of a model ticket while its run lasts, against the real stand-in maker: the first
// renewal at once, one a period after, none after the run's end, a renewal in flight abandoned
// when the run ends, and what each renewal leaves in the trace.
#include "services/agent/agent_lease.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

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

// How much sooner than a period after the last tick the next one may read the clock here: the loop
// reads the time it schedules from before it renews, and a tick reads the clock only once the
// renewal has started, which a loaded machine may put off. Well under half a period, so that a
// lease renewed twice as often as asked still fails.
constexpr auto kPeriod = 300ms;
constexpr auto kSchedulingAllowance = 100ms;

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

  // Every tick reads the token first: its time is the tick's.
  LeaseRenewal renewal() {
    return LeaseRenewal{.client = *client,
                        .url = api.renew,
                        .ticket = "model-ticket-9",
                        .run_id = "agent-run-9",
                        .login_token = [this]() {
                          std::lock_guard lock(ticks_mutex);
                          ticks.push_back(Clock::now());
                          return token;
                        }};
  }

  std::vector<Clock::time_point> tick_times() {
    std::lock_guard lock(ticks_mutex);
    return ticks;
  }

  // The renewals the stand-in got.
  std::size_t renewals() {
    std::size_t count = 0;
    for (const json& request : maker->requests()) count += request["path"] == "/api/agent/renew";
    return count;
  }

  // A run, on a thread of its own, that ends with `outcome` once the stand-in has seen `renewals`
  // renewals (or after ten seconds, so that a test that waits in vain still ends); the time it
  // ended.
  std::thread run_ending_after(std::shared_ptr<AgentRunState> run, std::size_t count,
                               AgentRunOutcome outcome) {
    return std::thread([this, run, count, outcome = std::move(outcome)]() mutable {
      AgentRunEndSignal signal(run);
      const auto give_up = Clock::now() + 10s;
      while (renewals() < count && Clock::now() < give_up) std::this_thread::sleep_for(10ms);
      ended_at = Clock::now();
      signal.send(std::move(outcome));
    });
  }

  // A run that ends with `outcome` after `after`.
  std::thread run_ending(std::shared_ptr<AgentRunState> run, std::chrono::milliseconds after,
                         AgentRunOutcome outcome) {
    return std::thread([this, run, after, outcome = std::move(outcome)]() mutable {
      AgentRunEndSignal signal(run);
      std::this_thread::sleep_for(after);
      ended_at = Clock::now();
      signal.send(std::move(outcome));
    });
  }

  std::unique_ptr<test::MakerStandin> maker;
  std::shared_ptr<const maker_api::HttpClient> client;
  AgentApi api;
  std::optional<std::string> token = kToken;
  std::mutex ticks_mutex;
  std::vector<Clock::time_point> ticks;
  Clock::time_point ended_at;
  app::testing::ScopedEnvironmentVariable trace_on{"PDF_AGENT_TRACE", "1"};
};

TEST_F(AgentLease, RenewsAtOnceAndNeverAfterTheRun) {
  auto run = std::make_shared<AgentRunState>();
  test::StderrCapture capture;
  // The run lasts a second, well inside the 30 s period: time for the first renewal's answer to be
  // traced (a renewal still on its way when the run ends is not), none for a second renewal.
  std::thread ends = run_ending(run, 1s, base::JsonValue{{"kind", "answer"}});
  const auto outcome = keep_lease_until_run_ends(*run, renewal(), 30s);
  ends.join();
  capture.restore();
  ASSERT_TRUE(outcome && *outcome);
  EXPECT_EQ((**outcome)["kind"], "answer");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(renewals(), 1u);
  // The stand-in does not know the ticket: the renewal is refused, and traced so.
  EXPECT_EQ(
      capture.lines_starting("[agent-trace] "),
      std::vector<std::string>{
          R"([agent-trace] {"runId":"agent-run-9","stage":"lease.renew","status":"rejected"})"});
}

TEST_F(AgentLease, RenewsEveryPeriodWhileTheRunLasts) {
  auto run = std::make_shared<AgentRunState>();
  std::thread ends = run_ending_after(run, 3, base::JsonValue(1));
  ASSERT_TRUE(keep_lease_until_run_ends(*run, renewal(), kPeriod));
  ends.join();
  const auto times = tick_times();
  ASSERT_GE(times.size(), 3u);
  for (std::size_t i = 1; i < times.size(); ++i)
    EXPECT_GE(times[i] - times[i - 1], kPeriod - kSchedulingAllowance) << "tick " << i;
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
  std::thread ends = run_ending_after(run, 1, base::JsonValue(1));
  const auto outcome = keep_lease_until_run_ends(*run, renewal(), 30s);
  const auto returned_at = Clock::now();
  ends.join();
  capture.restore();
  ASSERT_TRUE(outcome && *outcome);
  EXPECT_EQ(renewals(), 1u);
  // The stalled renewal would hold the loop for its 15 s; libcurl looks at the stop at least once
  // a second.
  EXPECT_LT(returned_at - ended_at, 5s);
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
    EXPECT_GE(tick_times().size(), 1u);
    EXPECT_EQ(renewals(), 0u);
    EXPECT_TRUE(capture.lines_starting("[agent-trace] ").empty());
  }
}

TEST_F(AgentLease, ATickDueDuringASlowRenewalComesRightAfterItNotInABurst) {
  // The first renewal takes 700 ms, longer than two periods.
  ASSERT_TRUE(maker->script({{"/api/agent/renew", {{{"delayMs", 700}, {"json", {{"code", 0}}}}}}}));
  auto run = std::make_shared<AgentRunState>();
  test::StderrCapture capture;
  std::thread ends = run_ending_after(run, 3, base::JsonValue(1));
  ASSERT_TRUE(keep_lease_until_run_ends(*run, renewal(), kPeriod));
  ends.join();
  capture.restore();
  const auto times = tick_times();
  ASSERT_GE(times.size(), 3u);
  // The late tick comes once the slow renewal is over; the next one a whole period after it.
  EXPECT_GE(times[1] - times[0], 700ms);
  EXPECT_GE(times[2] - times[1], kPeriod - kSchedulingAllowance);
  const auto lines = capture.lines_starting("[agent-trace] ");
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            R"([agent-trace] {"runId":"agent-run-9","stage":"lease.renew","status":"renewed"})");
}

}  // namespace agent_lease_test
}  // namespace wendle::services::agent
