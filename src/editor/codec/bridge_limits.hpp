// The bridge's size limits, the same in both directions.
#pragma once

#include <cstddef>

namespace wendle::editor::codec {

// Message levels below the outermost message.
inline constexpr unsigned kMaxDepth = 48;
// How deep the JSON the codec writes can nest: each message level opens at most two arrays or
// objects (its own object, tuple, list or map, and a list or map member of an object or tuple),
// and there are kMaxDepth levels below the outermost message.
inline constexpr unsigned kMaxJsonLevels = 2 * (kMaxDepth + 1);
// Items of one list or one map.
inline constexpr std::size_t kMaxItems = 100'000;

}  // namespace wendle::editor::codec
