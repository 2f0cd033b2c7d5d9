// The folder of local report copies: made on demand, and cleared of old entries at every
// submission.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace wendle::services::reports {

// Creates "problem-reports" in the data folder, with all missing parents, and returns its path.
// Errors: "report_storage_failed".
[[nodiscard]] base::Result<std::filesystem::path> make_problem_reports_folder(
    const base::Result<std::filesystem::path>& app_data_dir);

// Deletes the regular files of `folder` last changed more than 3 days ago. Anything else (links,
// folders, files dated in the future) stays; failures are ignored.
void remove_old_problem_reports(const std::filesystem::path& folder);

}  // namespace wendle::services::reports
