// The byte range a request may ask for ("bytes=START-END" or "bytes=START-"), which the commands
// that read part of a preview PDF give and the top router reads before it routes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"

namespace wendle::editor::router {

// A start offset and, unless the range is open to the end of the resource, a length.
struct ByteRange {
  std::uint64_t offset = 0;
  std::optional<std::uint64_t> length;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// No text is the whole resource. Otherwise exactly "bytes=" then one inclusive range whose ends
// are decimal numbers (an optional "+", leading zeros allowed) within 64 bits; a suffix range, a
// list of ranges, an end below the start, a length of 2^64 and any space fail with
// "sidecar_range_invalid".
[[nodiscard]] base::Result<ByteRange> parse_range_header(std::optional<std::string_view> text);

}  // namespace wendle::editor::router
