#pragma once

#include <cstddef>
#include <cstdint>

namespace wendle::protocol {

// Whether `count` bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF), as a string field must be. Runs of ASCII are checked eight bytes at a time.
bool is_utf8(const std::uint8_t* bytes, std::size_t count) noexcept;

}  // namespace wendle::protocol
