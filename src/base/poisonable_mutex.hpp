#pragma once

#include <atomic>
#include <concepts>
#include <exception>
#include <mutex>
#include <utility>

namespace wendle::base {

// A blocking mutex over a value that is marked poisoned when a holder's guard
// is released while an exception unwinds the stack: the value may then be
// half-changed. Every later lock reports the mark, and the callers turn it
// into their own "..._poisoned" error without trusting the value. The mark
// stays for the life of the mutex.
template <typename T>
class PoisonableMutex {
 public:
  // Access to the value while the lock is held; unlocks on destruction.
  class Guard {
   public:
    Guard(Guard&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)),
          exceptions_at_lock_(other.exceptions_at_lock_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    ~Guard() {
      if (owner_ == nullptr) return;
      // Compared with the count at lock time, so that a guard taken and
      // released normally inside a destructor that runs during unwinding
      // does not poison.
      if (std::uncaught_exceptions() > exceptions_at_lock_) {
        owner_->poisoned_.store(true, std::memory_order_relaxed);
      }
      owner_->mutex_.unlock();
    }

    T& operator*() const { return owner_->value_; }
    T* operator->() const { return &owner_->value_; }

   private:
    friend class PoisonableMutex;
    explicit Guard(PoisonableMutex& owner)
        : owner_(&owner), exceptions_at_lock_(std::uncaught_exceptions()) {}

    PoisonableMutex* owner_;
    int exceptions_at_lock_;
  };

  struct Locked {
    Guard guard;
    // The value was left by a holder that failed; treat it as unusable.
    bool poisoned;
  };

  PoisonableMutex() requires std::default_initializable<T>
  = default;
  template <typename... Args>
  explicit PoisonableMutex(std::in_place_t, Args&&... args) : value_(std::forward<Args>(args)...) {}
  explicit PoisonableMutex(T value) : value_(std::move(value)) {}

  PoisonableMutex(const PoisonableMutex&) = delete;
  PoisonableMutex& operator=(const PoisonableMutex&) = delete;

  // Blocks until the lock is free. The guard gives access even when poisoned,
  // for callers that must still take the value out to clean it up.
  Locked lock() {
    mutex_.lock();
    Guard guard(*this);
    return Locked{std::move(guard), poisoned_.load(std::memory_order_relaxed)};
  }

  bool is_poisoned() const { return poisoned_.load(std::memory_order_relaxed); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace wendle::base
