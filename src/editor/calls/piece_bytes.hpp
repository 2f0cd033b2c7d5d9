// The bytes of one data piece of a byte stream, left where gRPC received them: runs of contiguous
// memory inside the message's slices, which the piece holds by reference count (never copied)
// until it is dropped. A piece of a message that had to be decoded whole holds its own copy
// instead, as one run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/received_slices.hpp"

namespace wendle::editor::calls {

class PieceBytes {
 public:
  using Run = std::span<const std::uint8_t>;

  PieceBytes() = default;
  // `runs` lie inside `slices`, in order.
  PieceBytes(protocol::ReceivedSlices slices, std::vector<Run> runs);
  explicit PieceBytes(std::vector<std::uint8_t> bytes);

  // Moving keeps every run valid: the slices and the copy stay where they are.
  PieceBytes(PieceBytes&&) noexcept = default;
  PieceBytes& operator=(PieceBytes&&) noexcept = default;
  PieceBytes(const PieceBytes&) = delete;
  PieceBytes& operator=(const PieceBytes&) = delete;

  [[nodiscard]] std::size_t size() const { return size_; }
  // The bytes in order; no run is empty.
  [[nodiscard]] std::span<const Run> runs() const { return runs_; }

  // Copies every byte to `out`, which has room for size() of them.
  void copy_to(std::uint8_t* out) const;

 private:
  std::optional<protocol::ReceivedSlices> slices_;
  std::vector<std::uint8_t> owned_;
  std::vector<Run> runs_;
  std::size_t size_ = 0;
};

}  // namespace wendle::editor::calls
