// The largest document the engine opens, the most the shell accepts in one read.
#pragma once

#include <cstdint>

namespace wendle::standin {

inline constexpr std::uint64_t kLargestDocumentBytes = 536870912;

}  // namespace wendle::standin
