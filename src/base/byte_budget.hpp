#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace wendle::base {

// A count of bytes that transfers held in memory at once may use, shared by
// all threads that draw on it. Reserving never waits: it takes all the bytes
// asked for or none. Thread-safe.
class ByteBudget {
 public:
  explicit ByteBudget(std::uint64_t capacity);
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  // Takes `bytes` when at least that many remain, in one atomic step;
  // otherwise takes nothing and answers false. Any size is safe to ask for.
  [[nodiscard]] bool try_reserve(std::uint64_t bytes);
  // Gives back bytes taken by try_reserve (exactly those, once).
  void release(std::uint64_t bytes);

  std::uint64_t capacity() const { return capacity_; }
  // A snapshot; other threads may change it at once.
  std::uint64_t available() const { return available_.load(std::memory_order_acquire); }

 private:
  const std::uint64_t capacity_;
  std::atomic<std::uint64_t> available_;
};

// Bytes held from a shared budget, given back when the reservation is
// destroyed or reset, whatever ended the work that held them. It keeps the
// budget alive. Move-only; one reservation belongs to one task.
class ByteReservation {
 public:
  // Takes ownership of the budget handle; none when the budget cannot give
  // `bytes` now (the handle is then released and nothing is held).
  static std::optional<ByteReservation> try_reserve(std::shared_ptr<ByteBudget> budget,
                                                    std::uint64_t bytes);

  ByteReservation(ByteReservation&& other) noexcept;
  ByteReservation& operator=(ByteReservation&& other) noexcept;
  ByteReservation(const ByteReservation&) = delete;
  ByteReservation& operator=(const ByteReservation&) = delete;
  ~ByteReservation();

  std::uint64_t bytes() const { return bytes_; }
  // Gives the bytes back now; afterwards the reservation holds nothing.
  void reset();

 private:
  ByteReservation(std::shared_ptr<ByteBudget> budget, std::uint64_t bytes)
      : budget_(std::move(budget)), bytes_(bytes) {}

  std::shared_ptr<ByteBudget> budget_;
  std::uint64_t bytes_ = 0;
};

}  // namespace wendle::base
