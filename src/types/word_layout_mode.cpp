/*
 * Turns a layout name into its enum value by exact comparison, or into an error that quotes the
 * name and lists the accepted ones.
 */
#include "types/word_layout_mode.hpp"

#include <array>

#include "base/json_describe.hpp"
#include "base/utf8.hpp"

namespace wendle::types {

base::Result<WordLayoutMode> match_word_layout_mode_bytes(std::string_view name) {
  if (name == "exact") return WordLayoutMode::exact;
  if (name == "dynamic") return WordLayoutMode::dynamic;
  // Used only for the failure text, so a new mode needs an entry here besides its own comparison.
  static constexpr std::array<std::string_view, 2> kNames{"exact", "dynamic"};
  return base::fail(base::unknown_variant_text(base::lossy_utf8(name), kNames));
}

}  // namespace wendle::types
