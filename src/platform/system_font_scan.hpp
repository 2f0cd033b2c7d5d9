// Finding the font files under the system's font folders, in the order the folders and their
// trees are walked.
#pragma once

#include <filesystem>
#include <vector>

namespace wendle::platform {

// Whether `path` names a regular file (a link to one counts as the file) whose name carries one
// of the four font extensions.
[[nodiscard]] bool is_font_file_entry(const std::filesystem::path& path);

// The font files under `folders`, in walk order: the folders in their order, each that is a
// directory (following links) walked depth-first, a subfolder's entries right after the
// subfolder's own entry, in the order the system lists them. Links to folders are not entered
// below the folder itself; entries and folders that cannot be read are skipped. Each path is its
// folder's path joined with "/" and the entry's name.
[[nodiscard]] std::vector<std::filesystem::path> scan_system_font_dirs(
    const std::vector<std::filesystem::path>& folders);

}  // namespace wendle::platform
