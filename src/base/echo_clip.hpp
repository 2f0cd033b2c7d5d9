// Outside text quoted back in an error text (a command name, a key, a value): only its first few
// hundred bytes, so that a refusal never carries a caller's megabytes back through every layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wendle::base {

inline constexpr std::size_t kEchoLimit = 256;

// `text` whole when it has at most `limit` bytes; else its first bytes up to a character boundary
// within the limit, followed by "…".
[[nodiscard]] std::string clip_echo(std::string_view text, std::size_t limit = kEchoLimit);

}  // namespace wendle::base
