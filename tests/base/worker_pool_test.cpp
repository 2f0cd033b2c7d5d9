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

// A lane whose places are all held by jobs that block holds back no job of another lane, and
// keeps its own limit meanwhile.
TEST(WorkerPool, AFullLaneHoldsBackNoJobOfAnotherLane) {
  WorkerPool pool(WorkerPoolOptions{
      .core_threads = 1, .idle_timeout = 1s, .max_outside_jobs = 2, .more_lanes = {3}});
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> running{0};
  std::atomic<int> done{0};
  constexpr int kFlood = 30;
  for (int i = 0; i < kFlood; ++i) {
    ASSERT_TRUE(pool.submit(
        [&, opened] {
          ++running;
          opened.wait();
          --running;
          ++done;
        },
        1));
  }
  ASSERT_TRUE(eventually([&] { return running.load() == 3; }));

  std::promise<void> ran;
  ASSERT_TRUE(pool.submit([&ran] { ran.set_value(); }));
  EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(running.load(), 3);

  gate.set_value();
  EXPECT_TRUE(eventually([&] { return done.load() == kFlood; }));
}

TEST(WorkerPool, AJobForALaneThePoolDoesNotHaveIsRefusedUnrun) {
  WorkerPool pool(WorkerPoolOptions{.core_threads = 1, .more_lanes = {1}});
  std::atomic<int> ran{0};
  EXPECT_FALSE(pool.submit([&ran] { ++ran; }, 2));
  EXPECT_TRUE(pool.submit([&ran] { ++ran; }, 1));
  EXPECT_TRUE(eventually([&] { return ran.load() == 1; }));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ran.load(), 1);
}

// A timed job runs at its time, not before, and without waiting for a place while every place
// is held; one cancelled in time never runs, and a cancel after it ran changes nothing.
TEST(WorkerPool, ATimedJobRunsAtItsTimeWhileEveryPlaceIsHeld) {
  WorkerPool pool(WorkerPoolOptions{.core_threads = 1, .idle_timeout = 1s, .max_outside_jobs = 1});
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<bool> holding{false};
  ASSERT_TRUE(pool.submit([&holding, opened] {
    holding = true;
    opened.wait();
  }));
  ASSERT_TRUE(eventually([&] { return holding.load(); }));

  constexpr auto kWait = 150ms;
  const auto set = WorkerPool::Clock::now();
  std::promise<WorkerPool::Clock::time_point> ran;
  const auto timed = pool.run_at(set + kWait, [&ran] { ran.set_value(WorkerPool::Clock::now()); });
  ASSERT_TRUE(timed);
  std::atomic<int> cancelled_ran{0};
  const auto cancelled = pool.run_at(set + kWait, [&cancelled_ran] { ++cancelled_ran; });
  ASSERT_TRUE(cancelled);
  EXPECT_TRUE(pool.cancel(*cancelled));

  auto ran_at = ran.get_future();
  ASSERT_EQ(ran_at.wait_for(5s), std::future_status::ready);
  // The upper bound only says that it waited for nothing else: the place is still held.
  const auto waited = ran_at.get() - set;
  EXPECT_GE(waited, kWait);
  EXPECT_LT(waited, kWait + 2s);
  EXPECT_FALSE(pool.cancel(*timed));
  EXPECT_FALSE(pool.cancel(*cancelled));
  gate.set_value();
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(cancelled_ran.load(), 0);
}

// Many timed jobs that come due at once behind held places are run by the workers that watch,
// one after another: no thread is started for each.
TEST(WorkerPool, ManyTimedJobsAtOnceStartNoThreadEach) {
  WorkerPool pool(WorkerPoolOptions{.core_threads = 1, .idle_timeout = 1s, .max_outside_jobs = 2});
  std::promise<void> gate;
  std::shared_future<void> opened = gate.get_future().share();
  std::atomic<int> holding{0};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(pool.submit([&holding, opened] {
      ++holding;
      opened.wait();
    }));
  }
  ASSERT_TRUE(eventually([&] { return holding.load() == 2; }));

  constexpr int kTimed = 500;
  std::atomic<int> ran{0};
  const auto start = WorkerPool::Clock::now();
  for (int i = 0; i < kTimed; ++i) {
    ASSERT_TRUE(pool.run_at(start + 100ms + std::chrono::microseconds(50 * i), [&ran] { ++ran; }));
  }
  EXPECT_TRUE(eventually([&] { return ran.load() == kTimed; }));
  EXPECT_LE(pool.thread_count(), 5u);
  gate.set_value();
}

// A pool that ends runs its queued jobs and drops the timed jobs still to come, releasing what
// they hold before it returns.
TEST(WorkerPool, DestructionDropsTimedJobsStillToComeUnrun) {
  std::atomic<int> queued_ran{0};
  std::atomic<int> timed_ran{0};
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watched = held;
  {
    WorkerPool pool(
        WorkerPoolOptions{.core_threads = 1, .idle_timeout = 1s, .max_outside_jobs = 1});
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(pool.submit([&queued_ran] {
        std::this_thread::sleep_for(20ms);
        ++queued_ran;
      }));
    }
    ASSERT_TRUE(pool.run_at(WorkerPool::Clock::now() + 60s,
                            [&timed_ran, held = std::move(held)] { ++timed_ran; }));
  }
  EXPECT_EQ(queued_ran.load(), 3);
  EXPECT_EQ(timed_ran.load(), 0);
  EXPECT_TRUE(watched.expired());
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
