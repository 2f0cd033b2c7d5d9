// The tokens of a CMap's program text, as the engine reads both kinds of CMap (a font's ToUnicode
// map and a composite font's encoding): hexadecimal strings, array brackets and words (names,
// numbers and operators alike). Comments are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wendle::standin {

struct CMapToken {
  enum class Kind { hex, open, close, word, end } kind;
  std::string bytes;  // the hexadecimal string's bytes, or the word
};

class CMapTokens {
 public:
  explicit CMapTokens(std::string_view text) : text_(text) {}

  CMapToken next();

 private:
  CMapToken hex();
  CMapToken word();

  std::string_view text_;
  std::size_t at_ = 0;
};

// The big-endian number of a hexadecimal string's first four bytes.
std::uint32_t cmap_code(const std::string& bytes);

}  // namespace wendle::standin
