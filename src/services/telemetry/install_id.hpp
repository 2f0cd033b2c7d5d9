// The installation id: a UUID made at the first upload attempt and then kept in "install-id".
#pragma once

#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace wendle::services::telemetry {

// The stored id with white space trimmed at both ends, exactly as stored otherwise (any of the
// four UUID text forms); without a file, a new random id, stored first. Errors:
// "telemetry_storage_unavailable", "telemetry_install_id_read_failed" (also for text that is not
// UTF-8), "telemetry_install_id_invalid" (the file is not replaced),
// "telemetry_install_id_write_failed".
[[nodiscard]] base::Result<std::string> load_install_id(
    const base::Result<std::filesystem::path>& app_data_dir);

}  // namespace wendle::services::telemetry
