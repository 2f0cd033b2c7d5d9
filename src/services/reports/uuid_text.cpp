#include "services/reports/uuid_text.hpp"

#include <algorithm>

namespace wendle::services::reports {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// 8-4-4-4-12 digits.
bool is_hyphenated(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : !is_hex_digit(text[i])) return false;
  }
  return true;
}

bool is_simple(std::string_view text) {
  return text.size() == 32 && std::ranges::all_of(text, is_hex_digit);
}

bool is_braced(std::string_view text) {
  return text.size() == 38 && text.front() == '{' && text.back() == '}' &&
         is_hyphenated(text.substr(1, 36));
}

bool is_urn(std::string_view text) {
  constexpr std::string_view kPrefix = "urn:uuid:";
  return text.starts_with(kPrefix) && is_hyphenated(text.substr(kPrefix.size()));
}

}  // namespace

bool is_uuid_text(std::string_view text) {
  return is_hyphenated(text) || is_simple(text) || is_braced(text) || is_urn(text);
}

}  // namespace wendle::services::reports
