/*
 * Parses a "bytes=start-end" range into an offset and a length. No header gives a default
 * ByteRange, and text that breaks the form fails with kSidecarRangeInvalid.
 */
#include "editor/grpc/range_header.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "editor/grpc/call_errors.hpp"

namespace wendle::editor::calls {
namespace {

constexpr std::string_view kRangeUnit = "bytes=";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional "+" and one or more decimal digits, nothing else, at most 2^64 - 1.
std::optional<std::uint64_t> parse_offset(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // Only one "+" was removed, so "++5" fails here, as does an empty text.
  if (text.empty() || !std::ranges::all_of(text, is_digit)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // 2^64 passes the digit check but is out of range for from_chars.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

base::Result<ByteRange> parse_range_header(std::optional<std::string_view> text) {
  if (!text) return ByteRange{};
  if (!text->starts_with(kRangeUnit)) return base::fail(kSidecarRangeInvalid);
  const std::string_view range = text->substr(kRangeUnit.size());
  // The first dash splits the range: "bytes=-500" has an empty start and fails, and
  // "bytes=0-1,3-4" fails on its end "1,3-4".
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return base::fail(kSidecarRangeInvalid);

  const std::optional<std::uint64_t> start = parse_offset(range.substr(0, dash));
  if (!start) return base::fail(kSidecarRangeInvalid);
  const std::string_view end_text = range.substr(dash + 1);
  if (end_text.empty()) return ByteRange{*start, std::nullopt};

  const std::optional<std::uint64_t> end = parse_offset(end_text);
  // Refusing an end before the start also keeps the subtractions below from wrapping.
  if (!end || *end < *start) return base::fail(kSidecarRangeInvalid);
  // The range is inclusive, so 0 to 2^64 - 1 would be 2^64 bytes long.
  if (*end - *start == std::numeric_limits<std::uint64_t>::max())
    return base::fail(kSidecarRangeInvalid);
  // "bytes=10-19" gives offset 10 and length 10.
  return ByteRange{*start, *end - *start + 1};
}

}  // namespace wendle::editor::calls
