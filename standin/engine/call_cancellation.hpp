// Whether a call has been cancelled (by its client, its deadline or the server's stop), and a wait
// that ends early when it is: a scripted delay must not hold a call the server wants to end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace wendle::standin {

class CallCancellation {
 public:
  void cancel() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    changed_.notify_all();
  }

  // Waits up to `duration`; false when the call was cancelled before or meanwhile.
  bool wait_for(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    if (duration.count() > 0) changed_.wait_for(lock, duration, [&] { return cancelled_; });
    return !cancelled_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool cancelled_ = false;
};

}  // namespace wendle::standin
