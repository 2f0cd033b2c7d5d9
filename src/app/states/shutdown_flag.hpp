// A flag that is set once when the program begins to end and is never cleared. Readers test it
// without a lock; background work that sleeps between steps waits on it instead, so that it wakes
// at once when the program ends rather than after its sleep.
#pragma once

#include <chrono>

#include "base/latch.hpp"

namespace wendle::app {

class ShutdownFlag {
 public:
  ShutdownFlag() = default;
  ShutdownFlag(const ShutdownFlag&) = delete;
  ShutdownFlag& operator=(const ShutdownFlag&) = delete;

  // Sets the flag and wakes every waiter. Idempotent. Any thread.
  void set() { (void)set_.set(); }

  bool is_set() const { return set_.is_set(); }

  // Sleeps for `timeout`, ending early when the flag is set; returns whether it is set. Any thread
  // but the main thread, which must never sleep.
  bool wait_for(std::chrono::steady_clock::duration timeout) const {
    return set_.wait_for(timeout).has_value();
  }

 private:
  base::Latch<> set_;
};

}  // namespace wendle::app
