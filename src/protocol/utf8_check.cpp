#include "protocol/utf8_check.hpp"

#include <cstring>
#include <string_view>

#include "base/utf8.hpp"

namespace wendle::protocol {

bool is_utf8(const std::uint8_t* bytes, std::size_t count) noexcept {
  // Most protocol texts are short and ASCII: one pass that the compiler vectorises settles them.
  std::uint8_t high_bits = 0;
  for (std::size_t k = 0; k < count; ++k) high_bits |= bytes[k];
  if (high_bits < 0x80) return true;
  // Mixed text: runs of ASCII are skipped eight bytes at a time, every other character is
  // checked by the program's one UTF-8 decoder.
  const std::string_view text{reinterpret_cast<const char*>(bytes), count};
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
    const base::Utf8Char next = base::decode_utf8(text, i);
    if (!next.valid) return false;
    i += next.length;
  }
  return true;
}

}  // namespace wendle::protocol
