// A value that is set once and never changes after: threads that need it wait until it is there.
// It serves every "set once, wake the waiters" need of the program: a flag that tells background
// work the program is ending, a worker's wait for an answer from another thread, a reader's first
// line. The first `set` wins; later ones are ignored.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <variant>

namespace wendle::base {

template <class T = std::monostate>
class Latch {
 public:
  using Clock = std::chrono::steady_clock;

  Latch() = default;
  Latch(const Latch&) = delete;
  Latch& operator=(const Latch&) = delete;

  // Sets the value and wakes every waiter; true when this call set it. Any thread.
  bool set(T value = T{}) {
    {
      std::lock_guard lock(mutex_);
      if (value_) return false;
      value_.emplace(std::move(value));
      is_set_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
    return true;
  }

  // Whether the value is there, without taking the lock.
  [[nodiscard]] bool is_set() const { return is_set_.load(std::memory_order_acquire); }

  // Waits for the value as long as it takes.
  [[nodiscard]] T wait() const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return value_.has_value(); });
    return *value_;
  }

  // The value, or nothing when `deadline` passes first.
  [[nodiscard]] std::optional<T> wait_until(Clock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return value_.has_value(); });
    return value_;
  }

  [[nodiscard]] std::optional<T> wait_for(Clock::duration timeout) const {
    return wait_until(Clock::now() + timeout);
  }

  // The value if it is there already.
  [[nodiscard]] std::optional<T> peek() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::optional<T> value_;
  std::atomic<bool> is_set_{false};
};

}  // namespace wendle::base
