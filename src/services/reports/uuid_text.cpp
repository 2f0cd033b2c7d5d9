/*
 * Decides by length and shape whether a text is a UUID, without looking at version or variant
 * digits; the braced and URN forms hand their inner part to the hyphenated check.
 */
#include "services/reports/uuid_text.hpp"

#include "base/hex.hpp"

namespace wendle::services::reports {
namespace {

// 8-4-4-4-12 digits.
bool is_hyphenated(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Groups of 8, 4, 4 and 4 digits put the hyphens at 8, 13, 18 and 23, leaving 24 to 35 for the
    // last 12.
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place ? text[i] != '-' : !base::is_hex_digit(text[i])) return false;
  }
  return true;
}

bool is_simple(std::string_view text) { return text.size() == 32 && base::is_hex_text(text); }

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
