// What every fuzz target shares: the input as text, a first byte that picks a case, and the
// messages of a stream.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace wendle::fuzz {

inline std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Takes the first byte off `bytes` as a choice among `count` cases.
inline std::size_t take_choice(std::span<const std::uint8_t>& bytes, std::size_t count) {
  const std::size_t choice = bytes.front() % count;
  bytes = bytes.subspan(1);
  return choice;
}

// Takes the next message of a stream off `bytes`: a 16-bit little-endian length and that many bytes
// (fewer when the input ends first). None once fewer than two bytes are left: the stream's end.
inline std::optional<std::span<const std::uint8_t>> take_message(
    std::span<const std::uint8_t>& bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const std::size_t length = bytes[0] | (static_cast<std::size_t>(bytes[1]) << 8);
  bytes = bytes.subspan(2);
  const auto message = bytes.first(std::min(length, bytes.size()));
  bytes = bytes.subspan(message.size());
  return message;
}

}  // namespace wendle::fuzz
