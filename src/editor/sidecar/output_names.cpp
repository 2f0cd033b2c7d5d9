/*
 * Builds the file names of split outputs and finds a free path for each by asking the file system,
 * without creating anything. A plain name is tried first; if it is taken, its stem goes to
 * first_free_numbered, which counts upwards. next_page_output_path enters the same search later,
 * continuing from the number a settled name already carries. Since nothing is reserved, a path is
 * free only at the moment of the test.
 */
#include "editor/sidecar/output_names.hpp"

#include <sys/stat.h>

#include <charconv>
#include <optional>

#include "base/utf8.hpp"
#include "editor/sidecar/export_path_parts.hpp"
#include "editor/sidecar/sidecar_errors.hpp"

namespace wendle::editor::sidecar {
namespace {

// Numbering starts at 2 because the plain name counts as the first.
constexpr int kFirstNumber = 2;
constexpr int kLastNumber = 9999;

// Free: its metadata cannot be read, links followed.
[[nodiscard]] bool is_free(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) != 0;
}

[[nodiscard]] std::filesystem::path numbered(const std::filesystem::path& folder,
                                             std::string_view stem, int number) {
  // Joined as text because replacing a path's extension would cut a stem such as "v1.2-3" at its
  // dot.
  std::string name{stem};
  name += " (";
  name += std::to_string(number);
  name += ").pdf";
  return folder / name;
}

[[nodiscard]] base::Result<std::filesystem::path> first_free_numbered(
    const std::filesystem::path& folder, std::string_view stem, int from) {
  // A start above the last number skips the loop, so the name after "x (9999).pdf" is reported as
  // exhausted.
  for (int number = from; number <= kLastNumber; ++number) {
    auto candidate = numbered(folder, stem, number);
    if (is_free(candidate)) return candidate;
  }
  return base::fail(kPageOutputNameExhausted);
}

// The stem of a taken name, which must be UTF-8.
[[nodiscard]] base::Result<std::string_view> utf8_stem_of(const std::filesystem::path& path) {
  // The result is a view rather than a copy, so callers keep the path alive until the numbered
  // name has been built.
  const auto name = file_name_of(path.native());
  if (!name || !base::is_valid_utf8(stem_of(*name))) return base::fail(kPageOutputNameInvalid);
  return stem_of(*name);
}

// The number a generated name carries at the end of its stem, " (n)" with n from 2 to 9999
// written without leading zeros; none when the stem carries none.
struct NumberedStem {
  std::string_view stem;
  int number = 0;
};
[[nodiscard]] std::optional<NumberedStem> split_number(std::string_view stem) {
  if (!stem.ends_with(')')) return std::nullopt;
  const auto open = stem.rfind(" (");
  if (open == std::string_view::npos) return std::nullopt;
  // Skips the two characters of " (" and leaves out the final ")": for "x-3 (4)", open is 3 and
  // the size 7, so one character is taken from position 5, "4". For "x ()" the digits are empty
  // and the parse fails.
  const std::string_view digits = stem.substr(open + 2, stem.size() - open - 3);
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // from_chars stops at the first character that is no digit, so the end is compared to refuse
  // "4a". A refused suffix stays part of the stem: "x (1)" is followed by "x (1) (2)".
  if (error != std::errc{} || end != digits.data() + digits.size() || digits.starts_with('0') ||
      number < kFirstNumber || number > kLastNumber)
    return std::nullopt;
  return NumberedStem{stem.substr(0, open), number};
}

}  // namespace

std::string page_output_name(std::string_view base, const OutputPageRange& range) {
  std::string name{base};
  name += '-';
  name += std::to_string(range.start_page);
  if (range.end_page != range.start_page) {
    name += '-';
    name += std::to_string(range.end_page);
  }
  name += ".pdf";
  return name;
}

base::Result<std::filesystem::path> unique_page_output_path(const std::filesystem::path& folder,
                                                            std::string_view name) {
  std::filesystem::path candidate = folder / name;
  // A free name is returned before its stem is looked at, so the UTF-8 rule applies to taken names
  // alone.
  if (is_free(candidate)) return candidate;
  auto stem = utf8_stem_of(candidate);
  if (!stem) return base::fail(stem.error());
  return first_free_numbered(folder, *stem, kFirstNumber);
}

base::Result<std::vector<std::filesystem::path>> name_split_output(
    const std::filesystem::path& folder, std::string_view base,
    std::span<const OutputPageRange> outputs) {
  std::vector<std::filesystem::path> paths;
  paths.reserve(outputs.size());
  for (const OutputPageRange& range : outputs) {
    auto path = unique_page_output_path(folder, page_output_name(base, range));
    if (!path) return base::fail(path.error());
    paths.push_back(std::move(*path));
  }
  return paths;
}

base::Result<std::filesystem::path> next_page_output_path(const std::filesystem::path& taken) {
  auto stem = utf8_stem_of(taken);
  if (!stem) return base::fail(stem.error());
  const std::filesystem::path folder = taken.parent_path();
  // Continuing from the carried number avoids stacked suffixes such as "x (4) (2)", and lower
  // numbers that have become free are not tried again.
  if (const auto numbered_stem = split_number(*stem))
    return first_free_numbered(folder, numbered_stem->stem, numbered_stem->number + 1);
  return first_free_numbered(folder, *stem, kFirstNumber);
}

}  // namespace wendle::editor::sidecar
