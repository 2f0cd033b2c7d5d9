#include "app/states/shutdown_flag.hpp"

namespace wendle::app {

void ShutdownFlag::set() {
  {
    // Stored under the lock so that a waiter between its test and its wait cannot miss the wake.
    std::lock_guard lock(mutex_);
    set_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
}

bool ShutdownFlag::wait_for(std::chrono::steady_clock::duration timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return set_.load(std::memory_order_acquire); });
}

}  // namespace wendle::app
