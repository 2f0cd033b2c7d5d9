// The checks of the paths and names the front end sends for exports, merges and split outputs.
// Each gives back what it checked, or its one error code.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::editor::sidecar {

// Absolute, with the extension "pdf" in any letter case, in an existing folder (links followed);
// the file itself may or may not exist. Errors in that order:
// "editor_export_path_must_be_absolute", "editor_export_path_must_be_pdf",
// "editor_export_directory_missing".
[[nodiscard]] base::Result<std::filesystem::path> validate_export_pdf_path(std::string_view path);

// The same for "png" with the "editor_image_export_" codes.
[[nodiscard]] base::Result<std::filesystem::path> validate_image_export_path(std::string_view path);

// Absolute, a regular file (links followed), extension "pdf" in any letter case; else
// "merge_input_path_invalid".
[[nodiscard]] base::Result<std::filesystem::path> validate_merge_input_path(std::string_view path);

// Absolute and an existing folder (links followed); else "page_output_directory_invalid".
[[nodiscard]] base::Result<std::filesystem::path> validate_page_output_directory(
    std::string_view path);

// Trimmed of Unicode white space: 1 to 120 bytes of UTF-8, neither "." nor "..", no "/", no "\"
// and no control character (C0, DEL, C1; a NUL would cut the name short unnoticed); else
// "page_output_base_name_invalid". Other characters a file name cannot hold are left to the write.
[[nodiscard]] base::Result<std::string> validate_page_output_base_name(std::string_view text);

}  // namespace wendle::editor::sidecar
