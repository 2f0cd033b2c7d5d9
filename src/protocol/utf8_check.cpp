#include "protocol/utf8_check.hpp"

#include <cstring>

namespace wendle::protocol {
namespace {

// Length of the well-formed sequence at bytes[i], or 0 when there is none.
std::size_t sequence_length(const std::uint8_t* bytes, std::size_t i, std::size_t count) noexcept {
  const std::uint8_t lead = bytes[i];
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (count - i < length) return 0;
  if (bytes[i + 1] < low || bytes[i + 1] > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if ((bytes[i + k] & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

bool is_utf8(const std::uint8_t* bytes, std::size_t count) noexcept {
  // Most protocol texts are short and ASCII: one pass that the compiler vectorises settles them.
  std::uint8_t high_bits = 0;
  for (std::size_t k = 0; k < count; ++k) high_bits |= bytes[k];
  if (high_bits < 0x80) return true;
  std::size_t i = 0;
  while (i < count) {
    if (count - i >= 8) {
      std::uint64_t block;
      std::memcpy(&block, bytes + i, 8);
      if ((block & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = sequence_length(bytes, i, count);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace wendle::protocol
