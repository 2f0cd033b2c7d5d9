// A channel that carries at most one message from a reader thread to the starter. Sending never
// waits; a message sent after the receiver is gone is dropped; the receiver learns when the sender
// ended without sending.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace wendle::editor::sidecar {

namespace detail {
template <class T>
struct OneShotSlot {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<T> message;
  bool sender_gone = false;
};
}  // namespace detail

template <class T>
class OneShotSender {
 public:
  explicit OneShotSender(std::shared_ptr<detail::OneShotSlot<T>> slot) : slot_(std::move(slot)) {}
  OneShotSender(OneShotSender&&) noexcept = default;
  OneShotSender& operator=(OneShotSender&&) = delete;
  ~OneShotSender() { close(); }

  // The first message is kept; later ones are dropped.
  void send(T message) {
    if (!slot_) return;
    {
      std::lock_guard lock(slot_->mutex);
      if (!slot_->message) slot_->message = std::move(message);
    }
    slot_->changed.notify_all();
  }

 private:
  void close() {
    if (!slot_) return;
    {
      std::lock_guard lock(slot_->mutex);
      slot_->sender_gone = true;
    }
    slot_->changed.notify_all();
    slot_.reset();
  }
  std::shared_ptr<detail::OneShotSlot<T>> slot_;
};

template <class T>
class OneShotReceiver {
 public:
  explicit OneShotReceiver(std::shared_ptr<detail::OneShotSlot<T>> slot) : slot_(std::move(slot)) {}

  // Waits until the message arrives, the sender ends without one, or the time is up.
  std::optional<T> receive_for(std::chrono::steady_clock::duration timeout) {
    std::unique_lock lock(slot_->mutex);
    slot_->changed.wait_for(lock, timeout,
                            [&] { return slot_->message.has_value() || slot_->sender_gone; });
    return std::exchange(slot_->message, std::nullopt);
  }

  // The message if it is already there.
  std::optional<T> try_receive() {
    std::lock_guard lock(slot_->mutex);
    return std::exchange(slot_->message, std::nullopt);
  }

 private:
  std::shared_ptr<detail::OneShotSlot<T>> slot_;
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> make_one_shot_channel() {
  auto slot = std::make_shared<detail::OneShotSlot<T>>();
  return {OneShotSender<T>(slot), OneShotReceiver<T>(slot)};
}

}  // namespace wendle::editor::sidecar
