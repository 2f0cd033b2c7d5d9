// At most one message from a reader thread to the starter. The message travels in a latch that
// the sender sets once; a sender that ends without sending sets it to "nothing", so the receiver
// stops waiting at once. Sending never waits; a message nobody waits for any more is dropped with
// the latch.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include "base/latch.hpp"

namespace wendle::editor::sidecar {

// Set to the message, or to nothing when the sender ended without one.
template <class T>
using OneShot = base::Latch<std::optional<T>>;

template <class T>
class OneShotSender {
 public:
  explicit OneShotSender(std::shared_ptr<OneShot<T>> latch) : latch_(std::move(latch)) {}
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&&) = delete;
  ~OneShotSender() {
    if (latch_) latch_->set(std::nullopt);  // ignored when a message was sent
  }

  // The first message is kept; later ones are dropped.
  void send(T message) { latch_->set(std::move(message)); }

 private:
  std::shared_ptr<OneShot<T>> latch_;
};

// Waits up to `timeout` for the message; nothing when the time is up or the sender ended
// without one.
template <class T>
std::optional<T> receive_for(const OneShot<T>& latch, std::chrono::steady_clock::duration timeout) {
  auto value = latch.wait_for(timeout);
  if (!value) return std::nullopt;
  return std::move(*value);
}

// The message if it is already there.
template <class T>
std::optional<T> try_receive(const OneShot<T>& latch) {
  auto value = latch.peek();
  if (!value) return std::nullopt;
  return std::move(*value);
}

}  // namespace wendle::editor::sidecar
