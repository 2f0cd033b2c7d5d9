// Trimming and cutting of text read from the sidecar, by characters rather than bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace wendle::editor::sidecar {

// Removes Unicode white space (the White_Space property: tab to carriage return, space, U+0085,
// U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) at both ends.
// The text must be valid UTF-8.
std::string_view trim_unicode_whitespace(std::string_view text);

// The first `count` characters of valid UTF-8 text (all of it when it is shorter).
std::string_view first_characters(std::string_view text, std::size_t count);

// The length of the longest prefix of `bytes` that ends on a character boundary: a trailing
// sequence that is only the start of a character is left out.
std::size_t complete_prefix_length(std::string_view bytes);

// The first position at or after `index` that starts a character (text.size() at most).
std::size_t next_character_boundary(std::string_view text, std::size_t index);

}  // namespace wendle::editor::sidecar
