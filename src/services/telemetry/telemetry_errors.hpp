// The error codes of the telemetry service, as the front end receives them.
#pragma once

#include <string_view>

namespace wendle::services::telemetry {

// Comes from telemetry_dir, so each function that starts by resolving the folder can return it.
inline constexpr std::string_view kStorageUnavailable = "telemetry_storage_unavailable";
inline constexpr std::string_view kSettingsReadFailed = "telemetry_settings_read_failed";
inline constexpr std::string_view kSettingsInvalid = "telemetry_settings_invalid";
inline constexpr std::string_view kSettingsWriteFailed = "telemetry_settings_write_failed";
// set_telemetry_enabled returns this after the settings file has been written, so the switch is
// already off by then.
inline constexpr std::string_view kQueueUnavailable = "telemetry_queue_unavailable";
// The queue file could not be deleted; the switch was stored as off before the attempt.
inline constexpr std::string_view kQueueClearFailed = "telemetry_queue_clear_failed";
inline constexpr std::string_view kQueueReadFailed = "telemetry_queue_read_failed";
// The file was read but did not parse, whereas kQueueReadFailed means that reading it failed.
inline constexpr std::string_view kQueueInvalid = "telemetry_queue_invalid";
inline constexpr std::string_view kQueueWriteFailed = "telemetry_queue_write_failed";
inline constexpr std::string_view kInstallIdReadFailed = "telemetry_install_id_read_failed";
inline constexpr std::string_view kInstallIdInvalid = "telemetry_install_id_invalid";
inline constexpr std::string_view kInstallIdWriteFailed = "telemetry_install_id_write_failed";

}  // namespace wendle::services::telemetry
