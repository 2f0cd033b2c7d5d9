// Case rules of ASCII letters only. Header names, URL schemes and hosts, percent escapes, file
// extensions and desktop ids ignore the case of A-Z whatever the process's locale says, and
// leave every other byte (UTF-8 included) as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wendle::base {

constexpr char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

constexpr bool starts_with_ignoring_ascii_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

inline std::string ascii_lowercase(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

}  // namespace wendle::base
