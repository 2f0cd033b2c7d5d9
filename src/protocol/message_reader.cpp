/*
 * Reads across piece boundaries for the cases the header's inline fast paths pass on. The loops
 * drain the current piece between pos_ and end_, then call next_piece() to load another, while
 * later_ keeps the byte count of the pieces not yet entered.
 */
#include "protocol/message_reader.hpp"

#include <algorithm>
#include <cstring>

namespace wendle::protocol {

MessageReader::MessageReader(std::span<const Piece> pieces) noexcept
    : next_{pieces.data()}, last_{pieces.data() + pieces.size()} {
  // Counts every piece, the first included; next_piece() then subtracts the one it enters, so
  // remaining() counts no byte twice.
  for (const auto& piece : pieces) later_ += piece.size();
  next_piece();
}

bool MessageReader::next_piece() noexcept {
  while (next_ != last_) {
    const Piece piece = *next_++;
    if (!piece.empty()) {
      pos_ = piece.data();
      end_ = piece.data() + piece.size();
      later_ -= piece.size();
      return true;
    }
  }
  return false;
}

bool MessageReader::read_varint_slow(std::uint64_t& value) noexcept {
  if (end_ - pos_ >= 10) {
    // The whole varint lies in this piece, whatever its length.
    const std::uint8_t* p = pos_;
    std::uint64_t result = 0;
    for (int i = 0; i < 10; ++i) {
      const std::uint64_t byte = p[i];
      result |= (byte & 0x7F) << (7 * i);
      if (byte < 0x80) {
        // The tenth byte is shifted by 63, so only its lowest bit fits into 64 bits; a larger
        // value would overflow.
        if (i == 9 && byte > 1) return false;
        pos_ = p + i + 1;
        value = result;
        return true;
      }
    }
    return false;
  }
  std::uint64_t result = 0;
  for (int i = 0; i < 10; ++i) {
    if (pos_ == end_ && !next_piece()) return false;
    const std::uint64_t byte = *pos_++;
    // Low groups come first: 0xAC 0x02 gives 0x2C + (2 << 7) = 300, even when the two bytes lie in
    // different pieces.
    result |= (byte & 0x7F) << (7 * i);
    if (byte < 0x80) {
      if (i == 9 && byte > 1) return false;
      value = result;
      return true;
    }
  }
  return false;
}

void MessageReader::copy_to(std::uint8_t* out, std::size_t count) noexcept {
  while (count > 0) {
    if (pos_ == end_ && !next_piece()) return;
    const std::size_t here = std::min(count, static_cast<std::size_t>(end_ - pos_));
    std::memcpy(out, pos_, here);
    out += here;
    pos_ += here;
    count -= here;
  }
}

bool MessageReader::copy_checked(std::uint8_t* out, std::size_t count) noexcept {
  // Checked before copying, so a short read consumes nothing.
  if (remaining() < count) return false;
  copy_to(out, count);
  return true;
}

void MessageReader::advance_across(std::size_t count) noexcept {
  while (count > 0) {
    if (pos_ == end_ && !next_piece()) return;
    const std::size_t here = std::min(count, static_cast<std::size_t>(end_ - pos_));
    pos_ += here;
    count -= here;
  }
}

}  // namespace wendle::protocol
