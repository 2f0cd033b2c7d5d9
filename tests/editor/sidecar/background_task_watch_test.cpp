// The detached watch of a Word conversion, against the real stand-in engine: one "watch-error"
// for a failure while its sidecar is current, none after a restart, and no wait at the exit.
#include "editor/sidecar/background_task_watch.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "tests/editor/scripted_task_fixture.hpp"

namespace wendle::editor::sidecar {
namespace {

using namespace std::chrono_literals;
using test_support::kCompletedEvent;
using test_support::kConversionEvent;
using test_support::kinds_of;
namespace v2 = protocol::v2;

class BackgroundTaskWatch : public test_support::ScriptedTaskTest {
 protected:
  // Runs every queued and running job out, as the pool does at the exit.
  void drain_pool() { pool_.emplace(); }
};

// The "watch-error" names the start snapshot's sequence and state, not those the watch reached;
// a watch that ends with the task's result sends nothing of its own.
TEST_F(BackgroundTaskWatch, AFailedWatchSendsOneWatchErrorWithTheStartState) {
  const auto started =
      start_tasks({{kConversionEvent, R"({"event": {"status": {"state": "TASK_FAILED"}}})"},
                   {kConversionEvent, kCompletedEvent}},
                  5);
  ASSERT_EQ(started.size(), 2u);
  for (const auto& start : started)
    watch_task_in_background(*pool_, *client_, start, "conversion-1");
  drain_pool();

  auto of_task = [&](const std::string& task_id) {
    std::vector<base::JsonValue> events;
    for (auto& event : captured_.events()) {
      if (event["taskId"] == task_id) events.push_back(event);
    }
    return events;
  };
  const auto failed = of_task(started[0].task_id);
  ASSERT_EQ(kinds_of(failed),
            (std::vector<std::string>{"snapshot", "delta", "delta", "watch-error"}));
  EXPECT_EQ(failed[3]["error"], "sidecar_task_cancelled");
  EXPECT_EQ(failed[3]["conversionTaskId"], "conversion-1");
  EXPECT_EQ(failed[3]["sequence"], 5);
  EXPECT_EQ(failed[3]["state"], v2::TASK_QUEUED);
  EXPECT_EQ(kinds_of(of_task(started[1].task_id)),
            (std::vector<std::string>{"snapshot", "delta", "delta"}));
}

TEST_F(BackgroundTaskWatch, AWatchThatFailsAfterARestartSendsNoWatchError) {
  const v2::TaskSnapshot start =
      start_task({R"({"pauseMs": 300})", R"({"event": {"status": {"state": "TASK_FAILED"}}})"});
  watch_task_in_background(*pool_, *client_, start, "conversion-1");
  ASSERT_EQ(captured_.wait_for(1).size(), 1u);
  state_->instance_counter->fetch_add(1);  // what a newer sidecar's start does
  drain_pool();
  EXPECT_EQ(kinds_of(captured_.events()), std::vector<std::string>{"snapshot"});
}

// The exit path moves the instance counter on and cancels the work in flight; the pool then runs
// its jobs out, and a watch in the middle of a 30 s window must not hold the program.
TEST_F(BackgroundTaskWatch, TheEndOfTheProgramEndsARunningWatchAtOnce) {
  const v2::TaskSnapshot start = start_task({});  // a task that never says anything
  watch_task_in_background(*pool_, *client_, start, "conversion-1");
  ASSERT_EQ(captured_.wait_for(1).size(), 1u);
  std::this_thread::sleep_for(200ms);  // well into the stream
  state_->instance_counter->fetch_add(1);
  state_->in_flight_work->cancel_all();
  // One queued after that ends at once, too.
  watch_task_in_background(*pool_, *client_, start, "conversion-1");

  const auto began = std::chrono::steady_clock::now();
  drain_pool();
  EXPECT_LT(std::chrono::steady_clock::now() - began, 1s);
  EXPECT_EQ(kinds_of(captured_.events()), std::vector<std::string>{"snapshot"});
}

}  // namespace
}  // namespace wendle::editor::sidecar
