#include "standin/engine/fonts/type1_builtin_encoding.hpp"

#include <cctype>
#include <charconv>

namespace wendle::standin {
namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next word at or after `at` (skipping white space); `at` moves past it.
std::string_view next_word(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_space(text[at])) ++at;
  const std::size_t start = at;
  while (at < text.size() && !is_space(text[at])) ++at;
  return text.substr(start, at - start);
}

}  // namespace

std::optional<GlyphNames> type1_builtin_encoding(std::string_view program) {
  // The encoding is in the clear-text part, before the encrypted part starts with eexec.
  const std::size_t eexec = program.find("eexec");
  const std::string_view clear = program.substr(0, eexec);
  const std::size_t declared = clear.find("/Encoding");
  if (declared == std::string_view::npos) return std::nullopt;
  std::size_t at = declared + 9;
  const std::string_view first = next_word(clear, at);
  if (first == "StandardEncoding") return std::nullopt;
  GlyphNames names;
  bool any = false;
  // "dup <code> /<name> put" entries until the array is defined.
  for (std::string_view word = next_word(clear, at); !word.empty(); word = next_word(clear, at)) {
    if (word == "readonly" || word == "def") break;
    if (word != "dup") continue;
    std::string_view code_text = next_word(clear, at);
    std::string_view name;
    // "dup 32/space put" glues the code and the name.
    if (const std::size_t slash = code_text.find('/'); slash != std::string_view::npos) {
      name = code_text.substr(slash);
      code_text = code_text.substr(0, slash);
    } else {
      name = next_word(clear, at);
    }
    int code = -1;
    std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
    if (code < 0 || code > 255 || !name.starts_with('/')) continue;
    names[static_cast<std::size_t>(code)] = std::string(name.substr(1));
    any = true;
  }
  if (!any) return std::nullopt;
  return names;
}

}  // namespace wendle::standin
