// Hexadecimal digits: their checks, their values and lower-case hexadecimal text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wendle::base {

inline constexpr std::string_view kLowerHexDigits = "0123456789abcdef";
inline constexpr std::string_view kUpperHexDigits = "0123456789ABCDEF";

// The value of a hexadecimal digit of either case; -1 for any other character.
constexpr int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 0-9, a-f or A-F.
constexpr bool is_hex_digit(char c) { return hex_digit_value(c) >= 0; }

// 0-9 or a-f: the digits of digests and secrets as this program writes them.
constexpr bool is_lower_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Whether every character of `text` is a hexadecimal digit of either case (true for no text).
constexpr bool is_hex_text(std::string_view text) {
  return std::ranges::all_of(text, is_hex_digit);
}

// The same with lower-case digits only.
constexpr bool is_lower_hex_text(std::string_view text) {
  return std::ranges::all_of(text, is_lower_hex_digit);
}

// A SHA-256 digest as hexadecimal text: 64 digits of either case.
constexpr bool is_sha256_hex(std::string_view text) {
  return text.size() == 64 && is_hex_text(text);
}

// The same with lower-case digits only, as this program and the engine write digests.
constexpr bool is_lower_sha256_hex(std::string_view text) {
  return text.size() == 64 && is_lower_hex_text(text);
}

// Lower-case hexadecimal text of a byte sequence, two digits per byte.
inline std::string to_hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.resize(bytes.size() * 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text[2 * i] = kLowerHexDigits[bytes[i] >> 4];
    text[2 * i + 1] = kLowerHexDigits[bytes[i] & 0x0f];
  }
  return text;
}

inline std::string to_hex(std::string_view bytes) {
  return to_hex(std::span{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace wendle::base
