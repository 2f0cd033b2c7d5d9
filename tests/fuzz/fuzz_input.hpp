// What every fuzz target shares: the input as text, and a first byte that picks a case.
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace wendle::fuzz
