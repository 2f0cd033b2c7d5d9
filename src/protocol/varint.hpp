#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace wendle::protocol {

// Bytes the varint of `value` takes: one per started group of seven bits, 1 to 10.
constexpr std::size_t varint_size(std::uint64_t value) noexcept {
  // The highest set bit (value 0 counts as bit 0) mapped onto 1..10 without a division.
  const int highest = 63 - std::countl_zero(value | 1);
  return static_cast<std::size_t>((highest * 9 + 73) / 64);
}

// Writes the varint of `value` at `out` and returns the position after it. The caller provides
// varint_size(value) bytes.
inline std::uint8_t* put_varint(std::uint8_t* out, std::uint64_t value) noexcept {
  while (value >= 0x80) {
    *out++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<std::uint8_t>(value);
  return out;
}

}  // namespace wendle::protocol
