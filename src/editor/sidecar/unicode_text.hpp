// Trimming and cutting of text read from the sidecar, by characters rather than bytes, and the
// one check for control characters in names.
#pragma once

#include <cstddef>
#include <string_view>

namespace wendle::editor::sidecar {

// The first `count` characters of valid UTF-8 text (all of it when it is shorter).
std::string_view first_characters(std::string_view text, std::size_t count);

// The length of the longest prefix of `bytes` that ends on a character boundary: a trailing
// sequence that is only the start of a character is left out.
std::size_t complete_prefix_length(std::string_view bytes);

// The first position at or after `index` that starts a character (text.size() at most).
std::size_t next_character_boundary(std::string_view text, std::size_t index);

// Whether UTF-8 text holds a control character of Unicode (C0, DEL or C1): a name with one is
// hard to show and to type, and a NUL would cut the name the system sees.
[[nodiscard]] bool holds_control_character(std::string_view utf8);

}  // namespace wendle::editor::sidecar
