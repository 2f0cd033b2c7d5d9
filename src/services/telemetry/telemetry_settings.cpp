/*
 * Keeps the telemetry switch in a small file of its own and ties switching off to the deletion of
 * the queue file. Reading needs no lock because the settings file is replaced whole, so a reader
 * gets either the old value or the new one. Switching off writes the settings, takes the queue
 * lock and then deletes the queue, so an error from the last two steps means that the switch is
 * already stored as off.
 */
#include "services/telemetry/telemetry_settings.hpp"

#include <system_error>

#include "platform/read_file_if_present.hpp"
#include "services/telemetry/telemetry_errors.hpp"
#include "services/telemetry/telemetry_folder.hpp"
#include "services/telemetry/write_file_replacing.hpp"
#include "types/telemetry_records.hpp"

namespace wendle::services::telemetry {
namespace {

namespace fs = std::filesystem;

// Far beyond {"enabled":false}; a larger file is not a settings file.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// The caller holds the queue lock; without it, a read-modify-write under way could put the old
// entries back after the deletion.
[[nodiscard]] base::Result<> delete_queue_file(const base::Result<fs::path>& app_data_dir) {
  auto folder = telemetry_dir(app_data_dir);
  if (!folder) return base::fail(folder.error());
  std::error_code error;
  fs::remove(*folder / kQueueFileName, error);  // a missing file counts as deleted
  if (error) return base::fail(kQueueClearFailed, error.message());
  return {};
}

}  // namespace

base::Result<bool> read_telemetry_settings(const base::Result<fs::path>& app_data_dir) {
  auto folder = telemetry_dir(app_data_dir);
  if (!folder) return base::fail(folder.error());
  auto text = platform::read_file_if_present(*folder / kSettingsFileName, kMaxSettingsBytes);
  if (!text) return base::fail(kSettingsReadFailed, std::move(text.error().code));
  // The outer result tells whether the read worked, the optional inside it whether there was a
  // file at all.
  if (!*text) return true;
  auto settings = types::parse_telemetry_settings(**text);
  if (!settings) return base::fail(kSettingsInvalid);
  return settings->enabled;
}

base::Result<bool> set_telemetry_enabled(const base::Result<fs::path>& app_data_dir,
                                         TelemetryQueueLock& queue_lock, bool enabled) {
  auto folder = telemetry_dir(app_data_dir);
  if (!folder) return base::fail(folder.error());
  const std::string text = types::encode_telemetry_settings({.enabled = enabled});
  if (auto written = write_file_replacing(*folder / kSettingsFileName, text, kSettingsWriteFailed);
      !written) {
    return base::fail(written.error());
  }
  // Returning before the lock is taken lets telemetry be switched on even when the queue lock is
  // broken.
  if (enabled) return true;

  auto [guard, broken] = queue_lock.lock();
  if (broken) return base::fail(kQueueUnavailable);
  if (auto deleted = delete_queue_file(app_data_dir); !deleted) return base::fail(deleted.error());
  return false;
}

}  // namespace wendle::services::telemetry
