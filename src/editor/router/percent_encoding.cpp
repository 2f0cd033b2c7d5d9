/*
 * Converts between raw bytes and their "%XX" form, one byte at a time. Decoding never fails: a "%"
 * without two hex digits after it is copied as it stands. A "+" is also left alone.
 */
#include "editor/router/percent_encoding.hpp"

#include <optional>

namespace wendle::editor::router {
namespace {

// None, rather than 0, marks a character that is no hex digit, since "0" itself has the value 0.
std::optional<int> hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

void append_percent_escape(std::string& out, unsigned char byte) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  out += '%';
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0f];
}

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Both digits must lie inside the text, so "%4" at the end is copied unchanged.
    if (text[at] == '%' && at + 2 < text.size()) {
      const auto high = hex_digit_value(text[at + 1]);
      const auto low = hex_digit_value(text[at + 2]);
      if (high && low) {
        bytes += static_cast<char>(*high * 16 + *low);
        // With the loop's own step this passes all three characters. Decoded output is not read
        // again: "%2541" gives "%41".
        at += 2;
        continue;
      }
    }
    bytes += text[at];
  }
  return bytes;
}

}  // namespace wendle::editor::router
