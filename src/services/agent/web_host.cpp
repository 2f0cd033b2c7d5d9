/*
 * Parses a URL's host and writes it back in one canonical form, so that different spellings of an
 * address come out the same. Brackets lead to the IPv6 parser and writer; other text is
 * percent-decoded, mapped to ASCII, then read as IPv4 when its last label is a number and
 * otherwise kept as a domain. Text that fails on its route is refused, not tried on another.
 */
#include "services/agent/web_host.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "base/hex.hpp"
#include "base/percent_encoding.hpp"
#include "base/utf8.hpp"
#include "services/agent/domain_to_ascii.hpp"

namespace wendle::services::agent {
namespace {

using Ipv6Address = std::array<std::uint16_t, 8>;

// Above every value an IPv4 part may have; longer numbers stay here rather than overflow.
constexpr std::uint64_t kNumberCap = std::uint64_t{1} << 33;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns at least one part, so callers may use back() at once: "" gives one empty part, "a."
// gives "a" and "".
std::vector<std::string_view> split_at_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

// One part of an IPv4 address: hexadecimal after "0x", octal after a leading "0", else decimal;
// "0x" alone is 0. None for an empty part or a digit outside the radix.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char c : part) {
    const int digit = base::hex_digit_value(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    // The cap times 16 still fits in 64 bits, so a run of digits of any length settles at the cap.
    value = std::min(value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit),
                     kNumberCap);
  }
  return value;
}

// Whether the domain's last label (a final empty one aside) is a number, which makes the whole
// domain an IPv4 address or nothing.
bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_at_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // All digits are enough even where ipv4_number fails: "09" is no octal number, yet it sends the
  // domain to parse_ipv4, which refuses it.
  if (!last.empty() && std::ranges::all_of(last, is_digit)) return true;
  return ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view domain) {
  std::vector<std::string_view> parts = split_at_dots(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto number = ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  const std::uint64_t last = numbers.back();
  numbers.pop_back();
  if (std::ranges::any_of(numbers, [](std::uint64_t n) { return n > 255; })) return std::nullopt;
  // The last part fills all the bytes the earlier parts leave: alone it may go up to 2^32 - 1,
  // after three others up to 255. The limit of four parts keeps the shift between 8 and 32.
  if (last >= (std::uint64_t{1} << (8 * (4 - numbers.size())))) return std::nullopt;
  std::uint64_t address = last;
  // "127.1" gives 1 + (127 << 24) = 2130706433, which is 127.0.0.1.
  for (std::size_t i = 0; i < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string ipv4_text(std::uint32_t address) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((address >> shift) & 0xff);
  }
  return text;
}

// The dotted IPv4 tail of an IPv6 address, into pieces 6 and 7 (`piece` is where it starts).
bool read_ipv4_tail(std::string_view text, std::size_t& at, Ipv6Address& address,
                    std::size_t& piece) {
  if (piece > 6) return false;
  int numbers_seen = 0;
  while (at < text.size()) {
    if (numbers_seen > 0) {
      if (text[at] != '.' || numbers_seen >= 4) return false;
      ++at;
    }
    if (at >= text.size() || !is_digit(text[at])) return false;
    // -1 stands for no digit yet, which tells a lone "0" from the leading zero of "01".
    int value = -1;
    while (at < text.size() && is_digit(text[at])) {
      const int digit = text[at] - '0';
      if (value == 0) return false;  // no leading zeros
      value = value < 0 ? digit : value * 10 + digit;
      if (value > 255) return false;
      ++at;
    }
    // Two numbers share a piece: 192 and then 168 make 192 * 256 + 168 = 0xc0a8.
    address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + value);
    ++numbers_seen;
    if (numbers_seen == 2 || numbers_seen == 4) ++piece;
  }
  return numbers_seen == 4;
}

std::optional<Ipv6Address> parse_ipv6(std::string_view text) {
  Ipv6Address address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t at = 0;
  if (at < text.size() && text[at] == ':') {
    if (!text.substr(at + 1).starts_with(':')) return std::nullopt;
    at += 2;
    compress = ++piece;
  }
  while (at < text.size()) {
    if (piece == 8) return std::nullopt;
    if (text[at] == ':') {
      if (compress) return std::nullopt;
      ++at;
      // Remembers the piece after the "::". The piece stepped over stays zero, so "::" stands for
      // at least one zero piece, and a second "::" is refused above.
      compress = ++piece;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && at < text.size() && base::is_hex_digit(text[at])) {
      value = value * 0x10 + static_cast<std::uint32_t>(base::hex_digit_value(text[at]));
      ++at;
      ++length;
    }
    if (at < text.size() && text[at] == '.') {
      if (length == 0) return std::nullopt;
      // The digits were read as hexadecimal; stepping back lets the tail reader take them again as
      // decimal.
      at -= length;
      if (!read_ipv4_tail(text, at, address, piece)) return std::nullopt;
      break;
    }
    if (at < text.size() && text[at] == ':') {
      ++at;
      // A single colon at the end is refused, as in "1:". In "1::" the second colon is still
      // ahead, so the loop goes on.
      if (at == text.size()) return std::nullopt;
    } else if (at < text.size()) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    std::size_t swaps = piece - *compress;
    // Moves the pieces read after "::" to the end, last one first, leaving zeros in the gap. For
    // "1::2" compress is 2 and piece 3, so one swap takes the 2 from index 2 to index 7.
    for (std::size_t last = 7; last != 0 && swaps > 0; --last, --swaps)
      std::swap(address[last], address[*compress + swaps - 1]);
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

// Lower-case hexadecimal pieces; the first longest run of two or more zero pieces written "::".
std::string ipv6_text(const Ipv6Address& address) {
  std::size_t run_start = 8;
  // Starting at 1 keeps a single zero piece from qualifying; run_start then stays 8, an index the
  // writing loop does not reach.
  std::size_t run_length = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > run_length) {
      run_start = i;
      run_length = end - i;
    }
    i = end == i ? i + 1 : end;
  }
  std::string text = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == run_start) {
      // The piece before the run has already written one colon, so a second completes the "::";
      // only a run at the very start needs both.
      text += i == 0 ? "::" : ":";
      i += run_length - 1;
      continue;
    }
    std::string piece;
    // Runs at least once, so a zero piece gives "0"; leading zeros are dropped, so 0x00a0 gives
    // "a0".
    for (std::uint16_t value = address[i]; piece.empty() || value != 0; value >>= 4)
      piece.insert(piece.begin(), base::kLowerHexDigits[value & 0xf]);
    text += piece;
    if (i != 7) text += ':';
  }
  return text + "]";
}

}  // namespace

std::optional<std::string> parse_web_host(std::string_view input) {
  if (input.starts_with('[')) {
    if (input.size() < 2 || !input.ends_with(']')) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    return ipv6_text(*address);
  }
  // Escapes that do not decode to UTF-8 would read as U+FFFD, which no domain may hold.
  const std::string domain = base::percent_decode(input);
  if (!base::is_valid_utf8(domain)) return std::nullopt;
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  if (!ends_in_a_number(*ascii)) return ascii;
  const auto address = parse_ipv4(*ascii);
  if (!address) return std::nullopt;
  return ipv4_text(*address);
}

}  // namespace wendle::services::agent
