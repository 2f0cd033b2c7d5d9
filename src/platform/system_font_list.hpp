// The system fonts offered for import, and their ids: the shell and the engine compute both with
// this code over the same folders, so an id the engine lists finds its file again in the shell.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wendle::platform {

// How many system fonts are offered at most.
inline constexpr std::size_t kSystemFontLimit = 800;

// Sorts stably by file stem (the name without the text from its last "."; ".name" is its own
// stem), made UTF-8 with ill-formed sequences replaced and lower-cased by the full Unicode rules,
// compared bytewise. Paths with equal keys keep their order.
void sort_by_font_stem(std::vector<std::filesystem::path>& paths);

// The fonts under `folders` (scan_system_font_dirs), sorted by stem, the first kSystemFontLimit.
[[nodiscard]] std::vector<std::filesystem::path> list_system_fonts(
    const std::vector<std::filesystem::path>& folders);

// "system-" and the lower-case hexadecimal SHA-256 of the path's text (ill-formed UTF-8 replaced).
[[nodiscard]] std::string system_font_id(const std::filesystem::path& path);

// The first of `fonts` whose id is exactly `font_id`.
[[nodiscard]] std::optional<std::filesystem::path> find_system_font_path(
    const std::vector<std::filesystem::path>& fonts, std::string_view font_id);

}  // namespace wendle::platform
