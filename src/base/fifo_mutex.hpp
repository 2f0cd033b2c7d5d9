#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace wendle::base {

// A blocking lock granted strictly in the order the lock calls arrived (a
// ticket lock), for places that need fair order among waiters. Meets the
// Lockable requirements, so it works with std::lock_guard and
// std::unique_lock. Not recursive.
class FifoMutex {
 public:
  FifoMutex() = default;
  FifoMutex(const FifoMutex&) = delete;
  FifoMutex& operator=(const FifoMutex&) = delete;

  void lock();
  void unlock();
  // Takes the lock only when it is free and nobody is queued for it.
  bool try_lock();

  // Lock calls waiting behind the current holder (a snapshot; for
  // diagnostics and tests).
  std::size_t waiting() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable turn_changed_;
  std::uint64_t next_ticket_ = 0;  // handed to the next arrival
  std::uint64_t now_serving_ = 0;  // ticket that holds, or may take, the lock
};

}  // namespace wendle::base
