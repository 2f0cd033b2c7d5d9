/*
 * Decodes, encodes, checks, repairs, trims and counts UTF-8 text. One strict sequence check
 * underlies decoding, validation and repair: it gives a positive length for a valid sequence and a
 * negative one for the bytes to skip, never zero, so the loops that step by it always advance.
 */
#include "base/utf8.hpp"

namespace wendle::base {
namespace {

// Length of the valid sequence at s[i], or, when it is invalid, minus the number of bytes that
// form its maximal invalid prefix (at least one).
int sequence_at(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  int length = 0;
  // The range allowed for the second byte. Some lead bytes narrow it below; later bytes always use
  // the full range.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    // A lower second byte after E0 would be an overlong form of a code point below U+0800; one
    // above 9F after ED would encode a surrogate.
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    // Likewise, F0 needs at least 90 to reach U+10000, and F4 at most 8F to stay within U+10FFFF.
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    // A continuation byte with no lead, C0 or C1 (overlong ASCII), or F5 and above.
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    // Text that ends inside a sequence: the k bytes seen so far are the invalid prefix.
    if (i + k >= s.size()) return -k;
    const auto b = static_cast<unsigned char>(s[i + k]);
    const bool ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    if (!ok) return -k;
  }
  return length;
}

}  // namespace

// `at` must be below the text's size, as the first byte is read unchecked.
Utf8Char decode_utf8(std::string_view text, std::size_t at) {
  const int n = sequence_at(text, at);
  if (n < 0) return {0xFFFD, static_cast<std::size_t>(-n), false};
  const auto byte = [&](int k) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[at + k]));
  };
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes. E2 82
  // AC starts as 2, becomes 0x82, then 0x20AC.
  char32_t code_point = n == 1 ? byte(0) : byte(0) & (0x7Fu >> n);
  for (int k = 1; k < n; ++k) code_point = (code_point << 6) | (byte(k) & 0x3F);
  return {code_point, static_cast<std::size_t>(n), true};
}

std::u32string utf8_code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char next = decode_utf8(text, at);
    out.push_back(next.code_point);
    at += next.length;
  }
  return out;
}

// The reverse of the decoding: U+20AC is split into 2, 2 and 0x2C, giving E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const int n = sequence_at(bytes, i);
    if (n < 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const int n = sequence_at(bytes, i);
    if (n > 0) {
      out.append(bytes.substr(i, static_cast<std::size_t>(n)));
      i += static_cast<std::size_t>(n);
    } else {
      // One U+FFFD stands for the whole invalid prefix: E2 82 41 becomes one replacement and then
      // "A", since 41 is examined afresh.
      out += "\xEF\xBF\xBD";
      i += static_cast<std::size_t>(-n);
    }
  }
  return out;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Utf8Char c = decode_utf8(text, begin);
    if (!c.valid || !is_unicode_white_space(c.code_point)) break;
    begin += c.length;
  }
  std::size_t end = text.size();
  // Stopping at `begin` keeps the two scans from crossing, so text of white space alone gives an
  // empty view.
  while (end > begin) {
    // Back from `end` to the start of the last character: past its continuation bytes.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const Utf8Char c = decode_utf8(text.substr(0, end), start);
    if (!c.valid || !is_unicode_white_space(c.code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::size_t utf8_char_count(std::string_view text) {
  // In valid UTF-8 every character has exactly one byte that is not a continuation byte.
  std::size_t count = 0;
  for (char byte : text) count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

}  // namespace wendle::base
