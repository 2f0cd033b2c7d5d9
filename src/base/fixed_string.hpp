// A text usable as a template argument, so that a type carries a name in itself (a command table's
// row its command and payload keys, a protocol service its full name).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace wendle::base {

template <std::size_t N>
struct FixedString {
  char chars[N]{};
  // Implicit on purpose: a template argument is written as a plain string literal.
  // NOLINTNEXTLINE(google-explicit-constructor)
  constexpr FixedString(const char (&text)[N]) { std::copy_n(text, N, chars); }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

}  // namespace wendle::base
