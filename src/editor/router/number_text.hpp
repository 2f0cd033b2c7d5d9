// The numbers written in paths, queries and range headers: one or more ASCII digits, optionally
// after a single "+", leading zeros allowed, no larger than the type holds. Anything else (empty,
// a lone sign, "-", white space, a fraction, a larger value) is none. The text is taken as it
// stands: callers do not percent-decode it first.
#pragma once

#include <algorithm>
#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace wendle::editor::router {

template <std::unsigned_integral T>
[[nodiscard]] std::optional<T> parse_number_text(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  T value = 0;
  // Only digits remain, so the one way to fail is a value the type cannot hold.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace wendle::editor::router
