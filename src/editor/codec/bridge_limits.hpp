// The bridge's size limits, the same in both directions.
#pragma once

#include <cstddef>

namespace wendle::editor::codec {

// Message levels below the outermost message.
inline constexpr unsigned kMaxDepth = 48;
// Items of one list or one map.
inline constexpr std::size_t kMaxItems = 100'000;

}  // namespace wendle::editor::codec
