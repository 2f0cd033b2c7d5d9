// The last save problem, kept in the application data folder so that the front end can offer to
// report it again after a restart.
#pragma once

#include <filesystem>
#include <optional>

#include "base/result.hpp"
#include "types/report_records.hpp"

namespace wendle::services::reports {

inline constexpr char kLastSaveProblemFileName[] = "last-save-problem.json";

// Replaces the remembered problem (temporary file, flushed, renamed), creating the folder first.
// The stage is not checked. Errors: "report_invalid" (id not a UUID, details over 16000 bytes;
// the file is untouched), "report_storage_failed" (no folder, or it cannot be made or written).
[[nodiscard]] base::Result<> remember_save_problem(
    const base::Result<std::filesystem::path>& app_data_dir, const types::ReportInput& input);

// The remembered problem; none when there is none or its content does not read as one (the file
// then stays). A file over 20000 bytes or last changed more than 30 days ago is deleted and gives
// none. Errors: "report_storage_failed" (no folder, or the file cannot be read).
[[nodiscard]] base::Result<std::optional<types::ReportInput>> report_last(
    const base::Result<std::filesystem::path>& app_data_dir);

}  // namespace wendle::services::reports
