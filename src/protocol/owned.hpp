#pragma once

#include <memory>
#include <utility>

namespace wendle::protocol {

// An owned, possibly empty sub-message held through a pointer: the member type of message fields
// that lead back to their own message (a type cannot hold itself by value). It behaves as a value:
// copies are deep, and equality compares the messages held. Empty reads as absent, like an empty
// std::optional.
template <class T>
class Owned {
 public:
  Owned() noexcept = default;
  explicit Owned(T value) : held_{std::make_unique<T>(std::move(value))} {}
  Owned(const Owned& other) : held_{other.held_ ? std::make_unique<T>(*other.held_) : nullptr} {}
  Owned(Owned&&) noexcept = default;
  Owned& operator=(const Owned& other) {
    if (this != &other) held_ = other.held_ ? std::make_unique<T>(*other.held_) : nullptr;
    return *this;
  }
  Owned& operator=(Owned&&) noexcept = default;
  ~Owned() = default;

  bool has_value() const noexcept { return held_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }

  T& operator*() noexcept { return *held_; }
  const T& operator*() const noexcept { return *held_; }
  T* operator->() noexcept { return held_.get(); }
  const T* operator->() const noexcept { return held_.get(); }

  // Holds a new default message, dropping any earlier one.
  T& emplace() {
    held_ = std::make_unique<T>();
    return *held_;
  }
  void reset() noexcept { held_.reset(); }

  friend bool operator==(const Owned& a, const Owned& b) {
    if (!a.held_ || !b.held_) return a.held_ == b.held_;
    return *a.held_ == *b.held_;
  }

 private:
  std::unique_ptr<T> held_;
};

}  // namespace wendle::protocol
