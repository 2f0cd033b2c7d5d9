/*
 * Checks that a queue holds posted jobs until it is opened, drops them once closed and carries on
 * after a job throws. Each test turns the default main context by hand with drain(), so a missing
 * effect means the job was held or dropped, not that no loop ran.
 */
#include "ui/main_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace wendle::ui {
namespace {

// Runs the default main context until nothing is pending.
void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Sets its flag when released, wherever that happens.
struct Released {
  std::atomic<bool>* flag;
  explicit Released(std::atomic<bool>* f) : flag(f) {}
  // Nulls the source's flag, so moving the guard into a closure does not count as a release.
  Released(Released&& other) noexcept : flag(std::exchange(other.flag, nullptr)) {}
  ~Released() {
    if (flag) *flag = true;
  }
};

TEST(MainQueue, WorkWaitsForTheOpenQueueAndRunsInPostingOrder) {
  MainQueue queue;
  std::vector<int> ran;
  queue.post([&] { ran.push_back(1); });
  std::thread worker([&] { queue.post([&] { ran.push_back(2); }); });
  // Joining here puts job 2 before job 3 whatever the thread timing.
  worker.join();
  drain();
  EXPECT_TRUE(ran.empty()) << "nothing runs before the window exists";
  queue.open();
  queue.post([&] { ran.push_back(3); });
  drain();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainQueue, ClosingDropsQueuedWorkAndRefusesLaterWork) {
  MainQueue queue;
  bool ran = false;
  std::atomic<bool> queued_released{false};
  queue.post([&ran, guard = Released(&queued_released)] { ran = true; });
  queue.close();
  // Checked before drain(), so close() itself must destroy the closure.
  EXPECT_TRUE(queued_released);

  std::atomic<bool> late_released{false};
  queue.post([&ran, guard = Released(&late_released)] { ran = true; });
  EXPECT_TRUE(late_released) << "released at once, on the posting thread";
  // Opening after closing must revive neither job.
  queue.open();
  drain();
  EXPECT_FALSE(ran);
}

TEST(MainQueue, AFailingJobDoesNotStopTheOthers) {
  MainQueue queue;
  queue.open();
  int ran = 0;
  queue.post([] { throw std::runtime_error("job failed"); });
  queue.post([&] { ++ran; });
  drain();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace wendle::ui
