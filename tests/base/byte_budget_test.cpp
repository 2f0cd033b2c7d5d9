/*
 * Tests a byte counter with a fixed capacity and the move-only reservation that takes bytes from
 * it and returns them when it ends. The single-threaded tests follow the available amount through
 * refusal, move, reset and destruction. The last test has eight threads compete for one budget and
 * checks that the bytes held at the same time stay within the capacity and that none are lost.
 */
#include "base/byte_budget.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace wendle::base {
namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();

TEST(ByteBudget, ReservesAllOrNothing) {
  ByteBudget budget(100);
  EXPECT_TRUE(budget.try_reserve(60));
  // 60 of 100 are taken, so 41 does not fit, and the refused request leaves all 40 remaining bytes
  // available.
  EXPECT_FALSE(budget.try_reserve(41));
  EXPECT_EQ(budget.available(), 40u);
  EXPECT_TRUE(budget.try_reserve(40));
  EXPECT_FALSE(budget.try_reserve(1));
  budget.release(100);
  EXPECT_EQ(budget.available(), 100u);
}

TEST(ByteBudget, HugeRequestsFailWithoutWrapping) {
  ByteBudget budget(536'870'912);
  EXPECT_FALSE(budget.try_reserve(kMaxU64));
  EXPECT_FALSE(budget.try_reserve(536'870'913));
  EXPECT_EQ(budget.available(), 536'870'912u);

  ByteBudget unbounded(kMaxU64);
  EXPECT_TRUE(unbounded.try_reserve(kMaxU64));
  // With the maximum already reserved, a plain sum would wrap round to 0 and seem to fit.
  EXPECT_FALSE(unbounded.try_reserve(1));
}

TEST(ByteReservation, GivesItsBytesBackWhenItEnds) {
  auto budget = std::make_shared<ByteBudget>(100);
  {
    auto first = ByteReservation::try_reserve(budget, 70);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->bytes(), 70u);
    EXPECT_FALSE(ByteReservation::try_reserve(budget, 31).has_value());
    EXPECT_EQ(budget->available(), 30u);

    // Moving hands over the bytes once; the moved-from one gives back nothing.
    ByteReservation moved = std::move(*first);
    // This destroys the moved-from reservation inside the optional; the 70 bytes now belong to
    // `moved`, so 30 stay available.
    first.reset();
    EXPECT_EQ(budget->available(), 30u);
    moved.reset();
    EXPECT_EQ(budget->available(), 100u);
    EXPECT_EQ(moved.bytes(), 0u);

    auto second = ByteReservation::try_reserve(budget, 100);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(budget->available(), 0u);
  }
  EXPECT_EQ(budget->available(), 100u);
}

TEST(ByteReservation, KeepsItsBudgetAlive) {
  auto budget = std::make_shared<ByteBudget>(10);
  std::weak_ptr<ByteBudget> watch = budget;
  // The only shared pointer is moved in, so from here on the reservation alone keeps the budget
  // alive.
  auto held = ByteReservation::try_reserve(std::move(budget), 10);
  ASSERT_TRUE(held.has_value());
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(watch.lock()->available(), 0u);
  held.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(ByteBudget, ConcurrentReservationsNeverExceedTheCapacity) {
  constexpr std::uint64_t capacity = 1000;
  auto budget = std::make_shared<ByteBudget>(capacity);
  std::atomic<std::uint64_t> in_use{0};
  std::atomic<std::uint64_t> most_in_use{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(t);
      std::uniform_int_distribution<std::uint64_t> size(1, 400);
      // Each thread holds up to three reservations at once, so demand always
      // outruns the capacity, however the threads interleave.
      std::deque<ByteReservation> held;
      for (int i = 0; i < 20000; ++i) {
        if (held.size() == 3) {
          // Lower the tally before the reservation gives its bytes back. In the other order
          // another thread could reserve them first, and `in_use` would pass the capacity although
          // the budget never did.
          in_use -= held.front().bytes();
          held.pop_front();
        }
        auto reserved = ByteReservation::try_reserve(budget, size(random));
        if (!reserved) {
          ++refused;
          continue;
        }
        const std::uint64_t now = in_use += reserved->bytes();
        std::uint64_t most = most_in_use.load();
        // A failed exchange reloads `most`, so the loop ends when this thread has stored its value
        // or another has recorded one at least as high.
        while (now > most && !most_in_use.compare_exchange_weak(most, now)) {
        }
        held.push_back(std::move(*reserved));
      }
      // Same order as above: `held` releases its bytes only when the lambda ends, after the tally
      // has gone down.
      for (auto& reservation : held) in_use -= reservation.bytes();
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_LE(most_in_use.load(), capacity);
  EXPECT_GT(refused.load(), 0);
  EXPECT_EQ(budget->available(), capacity);
}

}  // namespace
}  // namespace wendle::base
