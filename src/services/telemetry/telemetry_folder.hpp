// Where the telemetry files live: one folder of the application data folder.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace wendle::services::telemetry {

inline constexpr char kTelemetryFolderName[] = "telemetry";
inline constexpr char kSettingsFileName[] = "settings.json";
inline constexpr char kQueueFileName[] = "events.json";
inline constexpr char kInstallIdFileName[] = "install-id";

// The application data folder joined with "telemetry"; nothing is created. Errors:
// "telemetry_storage_unavailable" when the data folder could not be resolved.
[[nodiscard]] base::Result<std::filesystem::path> telemetry_dir(
    const base::Result<std::filesystem::path>& app_data_dir);

}  // namespace wendle::services::telemetry
