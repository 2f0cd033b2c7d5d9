// The names of the files of a split output: one per page range, each free in the chosen folder
// when it is settled, numbered " (2)" to " (9999)" when the plain name is taken.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace wendle::editor::sidecar {

// The 1-based, inclusive pages of one prepared output, as the sidecar reports them.
struct OutputPageRange {
  std::uint64_t start_page = 0;
  std::uint64_t end_page = 0;
};

// "<base>-<page>.pdf" for one page, "<base>-<first>-<last>.pdf" for a range.
[[nodiscard]] std::string page_output_name(std::string_view base, const OutputPageRange& range);

// The folder joined with the name when nothing can be examined there (a path whose metadata
// cannot be read counts as free); else the first free "<stem> (<n>).pdf" for n = 2 to 9999.
// Nothing is created or reserved. Errors: "page_output_name_invalid" (the taken name has no stem
// or it is not UTF-8), "page_output_name_exhausted".
[[nodiscard]] base::Result<std::filesystem::path> unique_page_output_path(
    const std::filesystem::path& folder, std::string_view name);

// One path per output, in output order, each through unique_page_output_path; the first error
// ends it. All names are settled before anything is written; outputs of one split have distinct
// ranges, so their names differ without looking at each other.
[[nodiscard]] base::Result<std::vector<std::filesystem::path>> name_split_output(
    const std::filesystem::path& folder, std::string_view base,
    std::span<const OutputPageRange> outputs);

// For a settled name found taken when its file was to be put there: the first free numbered name
// after it ("x-3 (2).pdf" after "x-3.pdf", "x-3 (5).pdf" after "x-3 (4).pdf"). Errors as those
// of unique_page_output_path.
[[nodiscard]] base::Result<std::filesystem::path> next_page_output_path(
    const std::filesystem::path& taken);

}  // namespace wendle::editor::sidecar
