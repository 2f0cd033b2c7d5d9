#pragma once

#include <cstdint>

namespace wendle::protocol {

// The zigzag mapping of sint32 and sint64: small magnitudes of either sign get small varints
// (0, -1, 1, -2 ... become 0, 1, 2, 3 ...).
constexpr std::uint32_t zigzag_encode32(std::int32_t value) noexcept {
  return (static_cast<std::uint32_t>(value) << 1) ^ static_cast<std::uint32_t>(value >> 31);
}
constexpr std::int32_t zigzag_decode32(std::uint32_t value) noexcept {
  return static_cast<std::int32_t>((value >> 1) ^ (~(value & 1) + 1));
}
constexpr std::uint64_t zigzag_encode64(std::int64_t value) noexcept {
  return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}
constexpr std::int64_t zigzag_decode64(std::uint64_t value) noexcept {
  return static_cast<std::int64_t>((value >> 1) ^ (~(value & 1) + 1));
}

}  // namespace wendle::protocol
