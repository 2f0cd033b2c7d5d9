#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/fixed_width.hpp"

namespace wendle::protocol {

// A cursor over the bytes of one encoded message, which it does not own: either one contiguous
// span, or a sequence of contiguous pieces read as one stream (the slices of a received gRPC
// message). Values that cross from one piece to the next read exactly as on a single span.
//
// The bytes, and for the piece form the span of pieces too, must outlive the reader. A reader
// belongs to one decode on one thread; after a failed read its position is unspecified.
class MessageReader {
 public:
  using Piece = std::span<const std::uint8_t>;

  explicit MessageReader(std::span<const std::uint8_t> bytes) noexcept
      : pos_{bytes.data()}, end_{bytes.data() + bytes.size()} {}
  explicit MessageReader(std::span<const Piece> pieces) noexcept;

  // Bytes left to read, over all pieces.
  std::size_t remaining() const noexcept { return static_cast<std::size_t>(end_ - pos_) + later_; }

  // The bytes from the current position to the end of the current piece; empty only when no
  // byte is left.
  std::span<const std::uint8_t> contiguous() noexcept {
    if (pos_ == end_) next_piece();
    return {pos_, end_};
  }

  // Moves past `count` bytes; the caller has checked that at least that many remain.
  void advance(std::size_t count) noexcept {
    if (static_cast<std::size_t>(end_ - pos_) >= count) [[likely]] {
      pos_ += count;
      return;
    }
    advance_across(count);
  }

  // Reads a varint of at most ten bytes (the tenth at most 1). False when the bytes end inside
  // it or it is longer: the caller's "invalid varint".
  bool read_varint(std::uint64_t& value) noexcept {
    if (pos_ != end_ && *pos_ < 0x80) [[likely]] {
      value = *pos_++;
      return true;
    }
    return read_varint_slow(value);
  }

  // Reads 8 or 4 little-endian bytes. False when fewer remain: the caller's "buffer underflow".
  bool read_fixed64(std::uint64_t& value) noexcept {
    if (end_ - pos_ >= 8) [[likely]] {
      value = load_fixed64(pos_);
      pos_ += 8;
      return true;
    }
    std::uint8_t bytes[8];
    if (!copy_checked(bytes, 8)) return false;
    value = load_fixed64(bytes);
    return true;
  }
  bool read_fixed32(std::uint32_t& value) noexcept {
    if (end_ - pos_ >= 4) [[likely]] {
      value = load_fixed32(pos_);
      pos_ += 4;
      return true;
    }
    std::uint8_t bytes[4];
    if (!copy_checked(bytes, 4)) return false;
    value = load_fixed32(bytes);
    return true;
  }

  // Copies the next `count` bytes to `out` and moves past them; the caller has checked that at
  // least that many remain.
  void copy_to(std::uint8_t* out, std::size_t count) noexcept;

 private:
  bool read_varint_slow(std::uint64_t& value) noexcept;
  bool copy_checked(std::uint8_t* out, std::size_t count) noexcept;
  void advance_across(std::size_t count) noexcept;
  // Moves to the next non-empty piece; false when there is none.
  bool next_piece() noexcept;

  const std::uint8_t* pos_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  // Bytes in the pieces after the current one, and those pieces.
  std::size_t later_ = 0;
  const Piece* next_ = nullptr;
  const Piece* last_ = nullptr;
};

}  // namespace wendle::protocol
