// UTF-8 decoding and checks: the program's one implementation, shared by the JSON layer, the
// protocol's string fields, the sidecar's error details and the text read from the sidecar.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wendle::base {

// One character read from UTF-8 text. An invalid sequence reads as U+FFFD (valid = false) whose
// length is that of its maximal invalid prefix, at least one byte, so a loop always advances.
struct Utf8Char {
  char32_t code_point = 0;
  std::size_t length = 0;
  bool valid = false;
};

// The character that starts at text[at]; `at` must be inside the text.
Utf8Char decode_utf8(std::string_view text, std::size_t at);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// The bytes as text, each maximal invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The code points of the text, each maximal invalid sequence read as U+FFFD.
std::u32string utf8_code_points(std::string_view text);

// Whether a code point is Unicode white space (the White_Space property: tab to carriage return,
// space, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_unicode_white_space(char32_t code_point);

// The text without the Unicode white space at both ends. The text must be valid UTF-8.
std::string_view trim_unicode_whitespace(std::string_view text);

// The number of characters (Unicode scalar values) of valid UTF-8 text.
std::size_t utf8_char_count(std::string_view text);

}  // namespace wendle::base
