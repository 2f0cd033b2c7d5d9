// Big-endian reads of font tables that answer 0 past the end, so that a short table reads as
// empty rather than out of bounds; callers check the sizes that matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace wendle::standin {

inline std::uint32_t u8_at(std::string_view b, std::size_t at) {
  return at < b.size() ? static_cast<unsigned char>(b[at]) : 0u;
}
inline std::uint32_t u16_at(std::string_view b, std::size_t at) {
  return (u8_at(b, at) << 8) | u8_at(b, at + 1);
}
inline std::int32_t i16_at(std::string_view b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(u16_at(b, at)));
}
inline std::uint32_t u32_at(std::string_view b, std::size_t at) {
  return (u16_at(b, at) << 16) | u16_at(b, at + 2);
}

}  // namespace wendle::standin
