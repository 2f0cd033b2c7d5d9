// The layout of a Word conversion: exact placement or dynamic flow.
#pragma once

#include <string_view>

#include "base/result.hpp"

namespace wendle::types {

enum class WordLayoutMode { exact, dynamic };

// Matches a variant name given as bytes, exactly and case-sensitively. The failure text shows the
// name as text, invalid UTF-8 replaced: "unknown variant `V`, expected `exact` or `dynamic`".
[[nodiscard]] base::Result<WordLayoutMode> match_word_layout_mode_bytes(std::string_view name);

}  // namespace wendle::types
