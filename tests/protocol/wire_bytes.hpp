// Hex notation for wire bytes in tests: "0A 01 61" and back.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wendle::protocol::testing {

inline std::vector<std::uint8_t> bytes_of(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(
        static_cast<std::uint8_t>(std::stoi(std::string{hex.substr(i, 2)}, nullptr, 16)));
    i += 2;
  }
  return bytes;
}

inline std::string hex_of(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const auto byte : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", byte);
    if (!text.empty()) text += ' ';
    text += pair;
  }
  return text;
}

}  // namespace wendle::protocol::testing

namespace wendle::protocol::testing {

// A test name for a table row: the description's words joined in camel case ("a key of 0" ->
// "AKeyOf0"), so that each row shows up by what it checks.
inline std::string test_name(std::string_view description) {
  std::string name;
  bool raise = true;
  for (const char c : description) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      raise = true;
      continue;
    }
    name += raise ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    raise = false;
  }
  return name;
}

}  // namespace wendle::protocol::testing
