/*
 * Turns the text of a range into an offset and a length, converting the inclusive last byte into a
 * count. Every malformed form gives the same error, and an absent text gives the default range.
 */
#include "editor/router/range_header.hpp"

#include <limits>

#include "editor/calls/call_errors.hpp"
#include "editor/router/number_text.hpp"

namespace wendle::editor::router {
namespace {

constexpr std::string_view kRangeUnit = "bytes=";

// An offset or last byte: "+"? digits, at most 2^64 - 1.
std::optional<std::uint64_t> parse_offset(std::string_view text) {
  return parse_number_text<std::uint64_t>(text);
}

}  // namespace

base::Result<ByteRange> parse_range_header(std::optional<std::string_view> text) {
  if (!text) return ByteRange{};
  if (!text->starts_with(kRangeUnit)) return base::fail(calls::kSidecarRangeInvalid);
  const std::string_view range = text->substr(kRangeUnit.size());
  // Splits at the first dash. "bytes=-5" leaves an empty start and is refused; in "bytes=0-1,4-5"
  // the end text is "1,4-5", which is no number.
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos) return base::fail(calls::kSidecarRangeInvalid);

  const std::optional<std::uint64_t> start = parse_offset(range.substr(0, dash));
  if (!start) return base::fail(calls::kSidecarRangeInvalid);
  const std::string_view end_text = range.substr(dash + 1);
  if (end_text.empty()) return ByteRange{*start, std::nullopt};

  const std::optional<std::uint64_t> end = parse_offset(end_text);
  // Testing the order first keeps the unsigned subtractions below from wrapping.
  if (!end || *end < *start) return base::fail(calls::kSidecarRangeInvalid);
  // The range is inclusive, so 0 to 2^64 - 1 would be 2^64 bytes long.
  if (*end - *start == std::numeric_limits<std::uint64_t>::max())
    return base::fail(calls::kSidecarRangeInvalid);
  // "bytes=10-19" gives offset 10 and length 10; equal ends give length 1.
  return ByteRange{*start, *end - *start + 1};
}

}  // namespace wendle::editor::router
