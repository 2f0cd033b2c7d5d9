/*
 * Reads a version text in steps that each may refuse it: the suffix is cut, the rest split at its
 * dots, each part read as digits, and the three range-checked and combined.
 */
#include "services/update/version_number.hpp"

#include <array>
#include <charconv>
#include <limits>
#include <optional>

#include "services/update/update_errors.hpp"

namespace wendle::services::update {
namespace {

// Digits only: from_chars alone would take a leading "-" and stop early at other characters.
std::optional<std::uint64_t> read_part(std::string_view part) {
  if (part.empty()) return std::nullopt;
  for (char c : part) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Digits whose value exceeds 64 bits end here, as an out-of-range error.
  if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
  return value;
}

std::optional<std::array<std::uint64_t, 3>> read_parts(std::string_view core) {
  std::array<std::uint64_t, 3> parts{};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t dot = core.find('.');
    const bool last = i + 1 == parts.size();
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    const auto part = read_part(core.substr(0, dot));
    if (!part) return std::nullopt;
    parts[i] = *part;
    if (!last) core.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

base::Result<std::uint64_t> version_number(std::string_view text) {
  const auto core = text.substr(0, text.find_first_of("-+"));
  const auto parts = read_parts(core);
  if (!parts) return base::fail(kUpdateInvalidVersion);
  const auto [major, minor, patch] = *parts;
  // Beyond 99 two versions could share a number: 1.100.0 would give 20000, just like 2.0.0.
  if (minor > 99 || patch > 99) return base::fail(kUpdateInvalidVersion);
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  // Tested before multiplying, as unsigned overflow wraps silently; the subtraction takes off at
  // most 9999.
  if (major > (kMax - minor * 100 - patch) / 10000) return base::fail(kUpdateInvalidVersion);
  const std::uint64_t number = major * 10000 + minor * 100 + patch;
  if (number == 0) return base::fail(kUpdateInvalidVersion);
  return number;
}

}  // namespace wendle::services::update
