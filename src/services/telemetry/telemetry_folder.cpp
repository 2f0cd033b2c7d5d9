/*
 * Derives the telemetry folder's path from the application data folder, turning a failed lookup
 * into kStorageUnavailable with the original code as its detail.
 */
#include "services/telemetry/telemetry_folder.hpp"

#include "services/telemetry/telemetry_errors.hpp"

namespace wendle::services::telemetry {

base::Result<std::filesystem::path> telemetry_dir(
    const base::Result<std::filesystem::path>& app_data_dir) {
  if (!app_data_dir) return base::fail(kStorageUnavailable, app_data_dir.error().code);
  return *app_data_dir / kTelemetryFolderName;
}

}  // namespace wendle::services::telemetry
