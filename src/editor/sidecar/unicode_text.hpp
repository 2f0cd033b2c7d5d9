// Trimming and cutting of text read from the sidecar, by characters rather than bytes.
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

}  // namespace wendle::editor::sidecar
