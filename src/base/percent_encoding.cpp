/*
 * Writes and reads percent escapes one byte at a time; decoding neither checks nor repairs the
 * text encoding.
 */
#include "base/percent_encoding.hpp"

#include "base/hex.hpp"

namespace wendle::base {

void append_percent_escape(std::string& out, unsigned char byte) {
  out += '%';
  out += kUpperHexDigits[byte >> 4];
  out += kUpperHexDigits[byte & 0x0f];
}

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Both digits must exist, so a trailing "%4" is copied unchanged.
    if (text[at] == '%' && at + 2 < text.size()) {
      const int high = hex_digit_value(text[at + 1]);
      const int low = hex_digit_value(text[at + 2]);
      if (high >= 0 && low >= 0) {
        bytes += static_cast<char>(high * 16 + low);
        at += 2;
        continue;
      }
    }
    // A failed escape copies only its "%", so "%%41" still decodes to "%A".
    bytes += text[at];
  }
  return bytes;
}

}  // namespace wendle::base
