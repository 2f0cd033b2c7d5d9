/*
 * Checks header names and values byte by byte, before HttpClient::send starts any transfer.
 */
#include "services/maker_api/header_checks.hpp"

#include <algorithm>
#include <cctype>

namespace wendle::services::maker_api {

bool is_valid_header_name(std::string_view name) {
  constexpr std::string_view kTokenPunctuation = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::ranges::all_of(name, [&](unsigned char c) {
    return std::isalnum(c) != 0 ||
           kTokenPunctuation.find(static_cast<char>(c)) != std::string_view::npos;
  });
}

bool is_valid_header_value(std::string_view value) {
  // Read as unsigned char, bytes from 0x80 up, such as those of UTF-8 text, pass; so does an empty
  // value.
  return std::ranges::none_of(value, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

}  // namespace wendle::services::maker_api
