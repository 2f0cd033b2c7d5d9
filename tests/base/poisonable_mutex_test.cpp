#include "base/poisonable_mutex.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace wendle::base {
namespace {

using Paths = std::map<std::string, std::string>;

TEST(PoisonableMutex, NormalUseNeverPoisons) {
  PoisonableMutex<Paths> paths;
  {
    auto [guard, poisoned] = paths.lock();
    EXPECT_FALSE(poisoned);
    (*guard)["s1"] = "/tmp/a.pdf";
  }
  // An exception caught before the guard is released is not a failed holder.
  {
    auto [guard, poisoned] = paths.lock();
    try {
      throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
    }
    guard->emplace("s2", "/tmp/b.pdf");
  }
  // The lock is free again for another thread.
  std::thread([&] {
    auto [guard, poisoned] = paths.lock();
    EXPECT_FALSE(poisoned);
    EXPECT_EQ(guard->size(), 2u);
  }).join();
  EXPECT_FALSE(paths.is_poisoned());
}

TEST(PoisonableMutex, AThrowThroughTheGuardPoisonsForEveryLaterLock) {
  PoisonableMutex<Paths> paths(Paths{{"s1", "/tmp/a.pdf"}});
  try {
    auto [guard, poisoned] = paths.lock();
    guard->clear();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }

  EXPECT_TRUE(paths.is_poisoned());
  for (int i = 0; i < 2; ++i) {
    auto [guard, poisoned] = paths.lock();
    EXPECT_TRUE(poisoned);
    EXPECT_TRUE(guard->empty());  // the value stays reachable for clean-up
  }
}

// Takes and releases the lock normally from a destructor that runs while an
// unrelated exception unwinds the stack.
struct LocksDuringUnwinding {
  PoisonableMutex<int>& mutex;
  ~LocksDuringUnwinding() {
    auto [guard, poisoned] = mutex.lock();
    ++*guard;
  }
};

TEST(PoisonableMutex, AGuardTakenDuringUnwindingAndReleasedNormallyDoesNotPoison) {
  PoisonableMutex<int> counter(0);
  try {
    LocksDuringUnwinding user{counter};
    throw std::runtime_error("unrelated");
  } catch (const std::runtime_error&) {
  }
  auto [guard, poisoned] = counter.lock();
  EXPECT_FALSE(poisoned);
  EXPECT_EQ(*guard, 1);
}

}  // namespace
}  // namespace wendle::base
