#include "editor/sidecar/unicode_text.hpp"

#include <algorithm>

#include "base/utf8.hpp"

namespace wendle::editor::sidecar {
namespace {

// A byte that continues a character rather than starting one; used only to find where a
// character starts when reading backwards.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Where the last character of text[begin, end) starts.
std::size_t last_character_start(std::string_view text, std::size_t begin, std::size_t end) {
  std::size_t start = end - 1;
  while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
  return start;
}

}  // namespace

std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t index = 0;
  for (std::size_t n = 0; n < count && index < text.size(); ++n) {
    index += base::decode_utf8(text, index).length;
  }
  return text.substr(0, index);
}

std::size_t complete_prefix_length(std::string_view bytes) {
  // A character is at most four bytes, so only the last three can start an unfinished one: one
  // whose decoding runs into the end of the bytes.
  if (bytes.empty()) return 0;
  const std::size_t floor = bytes.size() > 3 ? bytes.size() - 3 : 0;
  const std::size_t start = last_character_start(bytes, floor, bytes.size());
  const base::Utf8Char c = base::decode_utf8(bytes, start);
  const bool unfinished = !c.valid && start + c.length == bytes.size() &&
                          !is_continuation(static_cast<unsigned char>(bytes[start]));
  return unfinished ? start : bytes.size();
}

std::size_t next_character_boundary(std::string_view text, std::size_t index) {
  while (index < text.size() && is_continuation(static_cast<unsigned char>(text[index]))) ++index;
  return std::min(index, text.size());
}

bool holds_control_character(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    const bool c1 =
        byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
    if (c1) return true;
  }
  return false;
}

}  // namespace wendle::editor::sidecar
