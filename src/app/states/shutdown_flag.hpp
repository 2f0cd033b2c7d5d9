// A flag that is set once when the program begins to end and is never cleared. Readers test it
// without a lock; background work that sleeps between steps waits on it instead, so that it wakes
// at once when the program ends rather than after its sleep.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wendle::app {

class ShutdownFlag {
 public:
  ShutdownFlag() = default;
  ShutdownFlag(const ShutdownFlag&) = delete;
  ShutdownFlag& operator=(const ShutdownFlag&) = delete;

  // Sets the flag and wakes every waiter. Idempotent. Any thread.
  void set();

  bool is_set() const { return set_.load(std::memory_order_acquire); }

  // Sleeps for `timeout`, ending early when the flag is set; returns whether it is set. Any thread
  // but the main thread, which must never sleep.
  bool wait_for(std::chrono::steady_clock::duration timeout) const;

 private:
  std::atomic<bool> set_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
};

}  // namespace wendle::app
