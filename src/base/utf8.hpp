// UTF-8 checks shared by the JSON reader and the byte-name matchers.
#pragma once

#include <string>
#include <string_view>

namespace wendle::base {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// The bytes as text, each maximal invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace wendle::base
