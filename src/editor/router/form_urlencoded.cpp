/*
 * Reads and writes form-encoded query text. Decoding splits the raw query first and decodes each
 * name and value afterwards, so an escaped separator stays data: "a%26b=c" is one pair named
 * "a&b".
 */
#include "editor/router/form_urlencoded.hpp"

#include <algorithm>

#include "base/percent_encoding.hpp"
#include "base/utf8.hpp"

namespace wendle::editor::router {
namespace {

// One name or value: "+" as a space, then the percent escapes, then the bytes read as UTF-8.
std::string decode_form_piece(std::string_view piece) {
  std::string spaced{piece};
  // Must come before percent decoding, or the "+" from "%2B" would turn into a space too.
  std::ranges::replace(spaced, '+', ' ');
  std::string bytes = base::percent_decode(spaced);
  // Checked after decoding, since one character may span several escapes.
  return base::is_valid_utf8(bytes) ? bytes : base::lossy_utf8(bytes);
}

bool is_form_unreserved(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
         c == '-' || c == '.' || c == '_';
}

}  // namespace

QueryMap decode_form_query(std::string_view query) {
  QueryMap pairs;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    // Without the npos case, amp + 1 would wrap to 0 and the loop would never end.
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    const std::string_view name = piece.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1);
    pairs.insert_or_assign(decode_form_piece(name), decode_form_piece(value));
  }
  return pairs;
}

void append_form_encoded(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (is_form_unreserved(c)) {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      // The cast keeps bytes above 0x7F from going negative where char is signed.
      base::append_percent_escape(out, static_cast<unsigned char>(c));
    }
  }
}

}  // namespace wendle::editor::router
