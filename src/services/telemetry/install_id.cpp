/*
 * Returns the installation's id from its file, making and storing one when there is no file. A
 * file that was read is not overwritten here, whatever it holds: bad content gives an error
 * instead, so the id does not change unnoticed.
 */
#include "services/telemetry/install_id.hpp"

#include "base/utf8.hpp"
#include "base/uuid.hpp"
#include "platform/read_file_if_present.hpp"
#include "services/reports/uuid_text.hpp"
#include "services/telemetry/telemetry_errors.hpp"
#include "services/telemetry/telemetry_folder.hpp"
#include "services/telemetry/write_file_replacing.hpp"

namespace wendle::services::telemetry {
namespace {

// Far beyond a UUID and some white space.
constexpr std::size_t kMaxInstallIdBytes = 4096;

}  // namespace

base::Result<std::string> load_install_id(const base::Result<std::filesystem::path>& app_data_dir) {
  auto folder = telemetry_dir(app_data_dir);
  if (!folder) return base::fail(folder.error());
  const auto path = *folder / kInstallIdFileName;
  auto text = platform::read_file_if_present(path, kMaxInstallIdBytes);
  if (!text) return base::fail(kInstallIdReadFailed, std::move(text.error().code));
  // The outer result tells of a failed read, the inner optional of a missing file; only the latter
  // leads to a new id.
  if (!*text) {
    auto made = base::new_uuid_text();
    if (!made) return base::fail(kInstallIdWriteFailed, std::move(made.error().code));
    // Stored before it is returned, so a caller does not get an id that was not saved.
    if (auto written = write_file_replacing(path, *made, kInstallIdWriteFailed); !written) {
      return base::fail(written.error());
    }
    return std::move(*made);
  }
  if (!base::is_valid_utf8(**text)) return base::fail(kInstallIdReadFailed, "not UTF-8");
  const std::string_view id = base::trim_unicode_whitespace(**text);
  if (!reports::is_uuid_text(id)) return base::fail(kInstallIdInvalid);
  return std::string(id);
}

}  // namespace wendle::services::telemetry
