/*
 * Hands out numbered tickets under a short internal mutex and lets each caller proceed when its
 * number comes up.
 */
#include "base/fifo_mutex.hpp"

namespace wendle::base {

void FifoMutex::lock() {
  std::unique_lock guard(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  turn_changed_.wait(guard, [&] { return now_serving_ == ticket; });
}

void FifoMutex::unlock() {
  {
    std::lock_guard guard(mutex_);
    ++now_serving_;
  }
  // Every waiter checks whether its ticket is now served; only one is.
  turn_changed_.notify_all();
}

bool FifoMutex::try_lock() {
  std::lock_guard guard(mutex_);
  if (next_ticket_ != now_serving_) return false;
  ++next_ticket_;
  return true;
}

std::size_t FifoMutex::waiting() const {
  std::lock_guard guard(mutex_);
  // Counts the holder too: next ticket 7 while serving 4 means three outstanding, so two are
  // waiting.
  const std::uint64_t outstanding = next_ticket_ - now_serving_;
  return outstanding == 0 ? 0 : static_cast<std::size_t>(outstanding - 1);
}

}  // namespace wendle::base
