/*
 * Tests a mutex that serves waiting threads in the order they arrived and that works with the
 * standard lock guards. The order test holds the lock while it queues its threads one by one,
 * using waiting() to see that each has arrived.
 */
#include "base/fifo_mutex.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace wendle::base {
namespace {

TEST(FifoMutex, GrantsTheLockInArrivalOrder) {
  FifoMutex mutex;
  std::vector<int> order;
  std::vector<std::thread> threads;
  mutex.lock();
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      std::lock_guard guard(mutex);
      order.push_back(i);
    });
    // Thread i is queued before thread i + 1 starts.
    while (mutex.waiting() != static_cast<std::size_t>(i + 1)) std::this_thread::yield();
  }
  mutex.unlock();
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(mutex.waiting(), 0u);
}

TEST(FifoMutex, TryLockTakesOnlyAFreeLock) {
  FifoMutex mutex;
  {
    std::unique_lock held(mutex, std::try_to_lock);
    ASSERT_TRUE(held.owns_lock());
    // The attempt comes from a second thread because the first one already owns the lock.
    std::thread([&] { EXPECT_FALSE(mutex.try_lock()); }).join();
  }
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
}

TEST(FifoMutex, ExcludesConcurrentHolders) {
  FifoMutex mutex;
  long counter = 0;  // deliberately not atomic
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        std::lock_guard guard(mutex);
        ++counter;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  // A lost update from two holders at once would leave the total below 40000.
  EXPECT_EQ(counter, 8 * 5000);
}

}  // namespace
}  // namespace wendle::base
