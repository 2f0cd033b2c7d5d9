#include "base/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace wendle::base {
namespace {

using namespace std::chrono_literals;

// Polls `condition` for up to five seconds.
template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(WorkerPool, RunsJobsOnThePoolNotOnTheCallingThread) {
  WorkerPool pool;
  WorkerPool other;
  std::promise<std::tuple<std::thread::id, bool, bool>> seen;
  ASSERT_TRUE(pool.submit([&] {
    seen.set_value({std::this_thread::get_id(), pool.on_pool_thread(), other.on_pool_thread()});
  }));
  const auto [id, on_pool, on_other] = seen.get_future().get();
  EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_TRUE(on_pool);
  EXPECT_FALSE(on_other);
  EXPECT_FALSE(pool.on_pool_thread());
}

TEST(WorkerPool, BlockedJobsDoNotStarveTheJobTheyWaitFor) {
  WorkerPool pool(WorkerPoolOptions{.core_threads = 2, .idle_timeout = 1s});
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  constexpr int blocked_jobs = 24;
  std::atomic<int> released{0};

  // Far more jobs than core threads wait for a job submitted after them.
  for (int i = 0; i < blocked_jobs; ++i) {
    ASSERT_TRUE(pool.submit([opened, &released] {
      if (opened.wait_for(10s) == std::future_status::ready) ++released;
    }));
  }
  ASSERT_TRUE(pool.submit([&gate] { gate.set_value(); }));

  EXPECT_TRUE(eventually([&] { return released.load() == blocked_jobs; }));
  EXPECT_GE(pool.thread_count(), static_cast<std::size_t>(blocked_jobs));
}

// A flood of jobs that block: no more of them run at once, and no more threads start, than the
// limit allows; the others wait their turn and each still runs.
TEST(WorkerPool, OutsideJobsBeyondTheLimitWaitForAPlaceInsteadOfAThread) {
  WorkerPool pool(WorkerPoolOptions{.core_threads = 1, .idle_timeout = 1s, .max_outside_jobs = 4});
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> running{0};
  std::atomic<int> most_running{0};
  std::atomic<int> done{0};
  constexpr int jobs = 40;
  for (int i = 0; i < jobs; ++i) {
    ASSERT_TRUE(pool.submit([&, opened] {
      const int now = ++running;
      int most = most_running.load();
      while (now > most && !most_running.compare_exchange_weak(most, now)) {
      }
      opened.wait();
      --running;
      ++done;
    }));
  }
  ASSERT_TRUE(eventually([&] { return running.load() == 4; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(running.load(), 4);
  EXPECT_EQ(pool.thread_count(), 4u);

  gate.set_value();
  EXPECT_TRUE(eventually([&] { return done.load() == jobs; }));
  EXPECT_EQ(most_running.load(), 4);
  EXPECT_LE(pool.thread_count(), 4u);
}

// Jobs holding every place wait for jobs of their own, as a command waits for its body: those
// run at once, ahead of the outside jobs that wait, so nothing deadlocks.
TEST(WorkerPool, JobsSubmittedByJobsAreNeverHeldBackByTheLimit) {
  WorkerPool pool(WorkerPoolOptions{.core_threads = 1, .idle_timeout = 1s, .max_outside_jobs = 2});
  std::atomic<int> finished{0};
  std::atomic<int> running{0};
  std::atomic<int> most_running{0};
  constexpr int jobs = 8;
  for (int i = 0; i < jobs; ++i) {
    ASSERT_TRUE(pool.submit([&] {
      const int now = ++running;
      for (int most = most_running.load(); now > most;)
        most_running.compare_exchange_weak(most, now);
      auto inner = std::make_shared<std::promise<void>>();
      EXPECT_TRUE(pool.submit([inner] { inner->set_value(); }));
      if (inner->get_future().wait_for(5s) == std::future_status::ready) ++finished;
      --running;
    }));
  }
  EXPECT_TRUE(eventually([&] { return finished.load() == jobs; }));
  // The limit holds for the outside jobs; the thread count is not asserted exactly, since a
  // worker that is just ending its job counts as busy, and a job submitted at that moment gets a
  // thread of its own that later finds nothing to do and leaves after its idle time.
  EXPECT_LE(most_running.load(), 2);
}

TEST(WorkerPool, IdleThreadsAboveTheCoreCountExit) {
  WorkerPool pool(WorkerPoolOptions{.core_threads = 1, .idle_timeout = 20ms});
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> started{0};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(pool.submit([opened, &started] {
      ++started;
      opened.wait();
    }));
  }
  ASSERT_TRUE(eventually([&] { return started.load() == 4; }));
  EXPECT_EQ(pool.thread_count(), 4u);

  gate.set_value();
  EXPECT_TRUE(eventually([&] { return pool.thread_count() == 1; }));
  std::this_thread::sleep_for(100ms);  // the core thread stays
  EXPECT_EQ(pool.thread_count(), 1u);

  // The pool still grows again after shrinking.
  std::promise<void> ran;
  ASSERT_TRUE(pool.submit([&ran] { ran.set_value(); }));
  EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

TEST(WorkerPool, DestructionWaitsForRunningJobsAndJobsTheySubmit) {
  std::atomic<int> jobs{0};
  std::atomic<int> follow_ups{0};
  {
    WorkerPool pool(WorkerPoolOptions{.core_threads = 1, .idle_timeout = 1s});
    for (int i = 0; i < 50; ++i) {
      ASSERT_TRUE(pool.submit([&pool, &jobs, &follow_ups, i] {
        std::this_thread::sleep_for(20ms);
        ++jobs;
        // Queued while the pool is already shutting down.
        if (i % 10 == 0) {
          EXPECT_TRUE(pool.submit([&follow_ups] { ++follow_ups; }));
        }
      }));
    }
  }
  EXPECT_EQ(jobs.load(), 50);
  EXPECT_EQ(follow_ups.load(), 5);
}

TEST(WorkerPool, AJobThatThrowsDoesNotStopThePool) {
  WorkerPool pool(WorkerPoolOptions{.core_threads = 1, .idle_timeout = 1s});
  ASSERT_TRUE(pool.submit([] { throw std::runtime_error("job failed"); }));
  std::promise<void> ran;
  ASSERT_TRUE(pool.submit([&ran] { ran.set_value(); }));
  EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
}

}  // namespace
}  // namespace wendle::base
