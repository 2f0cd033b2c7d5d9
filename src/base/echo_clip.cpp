#include "base/echo_clip.hpp"

namespace wendle::base {

std::string clip_echo(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::size_t end = limit;
  // Back to the first byte of the character the cut would split (continuation bytes are 10xxxxxx).
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  std::string clipped(text.substr(0, end));
  clipped += "\u2026";
  return clipped;
}

}  // namespace wendle::base
