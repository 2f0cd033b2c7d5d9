// Raised once when the stand-in shuts down; replies that delay or stall wait on it, so that no
// handler outlives the server.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wendle::standin::maker {

class StopSignal {
 public:
  void raise() {
    {
      std::lock_guard lock(mutex_);
      raised_ = true;
    }
    changed_.notify_all();
  }

  // Whether the signal was raised before `duration` passed.
  bool wait_for(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, duration, [&] { return raised_; });
  }

  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

}  // namespace wendle::standin::maker
