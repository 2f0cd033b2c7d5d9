/*
 * Moves 8- and 4-byte integers between memory and wire bytes by copying their object
 * representation, which matches the wire order only on the little-endian host asserted below.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace wendle::protocol {

// Little-endian 8- and 4-byte values as the wire carries doubles (and fixed-width integers).
static_assert(std::endian::native == std::endian::little,
              "the wire runtime assumes a little-endian host");

// memcpy takes a pointer of any alignment, so a value may start at any offset; the caller ensures
// 8 readable bytes.
inline std::uint64_t load_fixed64(const std::uint8_t* bytes) noexcept {
  std::uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
inline std::uint32_t load_fixed32(const std::uint8_t* bytes) noexcept {
  std::uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}
inline void store_fixed64(std::uint8_t* out, std::uint64_t value) noexcept {
  std::memcpy(out, &value, sizeof value);
}
inline void store_fixed32(std::uint8_t* out, std::uint32_t value) noexcept {
  std::memcpy(out, &value, sizeof value);
}

}  // namespace wendle::protocol
