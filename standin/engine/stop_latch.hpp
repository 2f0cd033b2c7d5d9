// The engine's one reason to end: standard input closed or a Shutdown call answered.
#pragma once

#include <condition_variable>
#include <mutex>

namespace wendle::standin {

class StopLatch {
 public:
  void trigger() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
};

}  // namespace wendle::standin
