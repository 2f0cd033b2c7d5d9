/*
 * Keeps an atomic count of the bytes still free, and ties each amount taken to a movable object
 * that returns it. Exactly one reservation owns a given amount: moving hands it over, and
 * destruction, reset or being assigned over gives it back.
 */
#include "base/byte_budget.hpp"

#include <cassert>
#include <utility>

namespace wendle::base {

ByteBudget::ByteBudget(std::uint64_t capacity) : capacity_(capacity), available_(capacity) {}

bool ByteBudget::try_reserve(std::uint64_t bytes) {
  // A failed exchange reloads `current`, so each retry compares the request with the newest count.
  std::uint64_t current = available_.load(std::memory_order_relaxed);
  // Compared before subtracting, so a request above what remains (however
  // large) fails instead of wrapping around.
  do {
    if (bytes > current) return false;
  } while (!available_.compare_exchange_weak(current, current - bytes, std::memory_order_acq_rel,
                                             std::memory_order_relaxed));
  return true;
}

void ByteBudget::release(std::uint64_t bytes) {
  [[maybe_unused]] const std::uint64_t before =
      available_.fetch_add(bytes, std::memory_order_acq_rel);
  // Written as a subtraction because `before + bytes` could wrap around and hide the mistake.
  assert(bytes <= capacity_ - before && "released more bytes than were reserved");
}

std::optional<ByteReservation> ByteReservation::try_reserve(std::shared_ptr<ByteBudget> budget,
                                                            std::uint64_t bytes) {
  if (!budget || !budget->try_reserve(bytes)) return std::nullopt;
  return ByteReservation(std::move(budget), bytes);
}

ByteReservation::ByteReservation(ByteReservation&& other) noexcept
    : budget_(std::move(other.budget_)), bytes_(std::exchange(other.bytes_, 0)) {}

ByteReservation& ByteReservation::operator=(ByteReservation&& other) noexcept {
  if (this != &other) {
    // The old bytes go back before the new ones are taken over; without the self test, assigning
    // to itself would release them.
    reset();
    budget_ = std::move(other.budget_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

ByteReservation::~ByteReservation() { reset(); }

void ByteReservation::reset() {
  // A null budget marks a moved-from or already reset object, so a repeated reset releases nothing
  // twice.
  if (budget_) budget_->release(bytes_);
  budget_.reset();
  bytes_ = 0;
}

}  // namespace wendle::base
