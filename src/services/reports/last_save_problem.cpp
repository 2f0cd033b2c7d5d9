/*
 * Keeps one save problem report in a file of fixed name in the app data folder and gives it back
 * later while it is small and recent enough. Storing reports every failure, whereas reading treats
 * a missing, stale or unparsable file as no report and fails only when the folder is unknown or
 * the read itself fails.
 */
#include "services/reports/last_save_problem.hpp"

#include <chrono>
#include <system_error>

#include "platform/private_folder.hpp"
#include "platform/read_file_if_present.hpp"
#include "platform/write_private_file.hpp"
#include "services/reports/report_errors.hpp"
#include "services/reports/uuid_text.hpp"

namespace wendle::services::reports {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxRememberedDetailsBytes = 16000;
constexpr std::uintmax_t kMaxFileBytes = 20000;
constexpr auto kMaxAge = std::chrono::seconds(2592000);  // 30 days

// Too large, or changed longer ago than the limit (a time in the future is not too old); none
// when the file cannot be looked up.
std::optional<bool> is_stale(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return std::nullopt;
  const auto changed = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  // Both limits are inclusive: a file of exactly 20,000 bytes stays, one changed 31 days ago
  // (2,678,400 seconds) is stale.
  return size > kMaxFileBytes || fs::file_time_type::clock::now() - changed > kMaxAge;
}

}  // namespace

base::Result<> remember_save_problem(const base::Result<fs::path>& app_data_dir,
                                     const types::ReportInput& input) {
  // Tested before the folder is touched, so an invalid report creates nothing on disk.
  if (!is_uuid_text(input.id) || input.details.size() > kMaxRememberedDetailsBytes) {
    return base::fail(kReportInvalid);
  }
  if (!app_data_dir) return base::fail(kReportStorageFailed, app_data_dir.error().code);
  if (auto made = platform::ensure_private_folder(*app_data_dir); !made)
    return base::fail(kReportStorageFailed, made.error().code);
  auto written = platform::write_private_file(*app_data_dir / kLastSaveProblemFileName,
                                              types::encode_report_input(input));
  if (!written) return base::fail(kReportStorageFailed, written.error().code);
  return {};
}

base::Result<std::optional<types::ReportInput>> report_last(
    const base::Result<fs::path>& app_data_dir) {
  if (!app_data_dir) return base::fail(kReportStorageFailed, app_data_dir.error().code);
  const fs::path path = *app_data_dir / kLastSaveProblemFileName;
  const auto stale = is_stale(path);
  // Covers the usual case that no problem was ever stored.
  if (!stale) return std::nullopt;
  if (*stale) {
    // A failed removal changes nothing for the caller: the report is withheld either way, and the
    // next call tries again.
    std::error_code ignored;
    fs::remove(path, ignored);
    return std::nullopt;
  }
  auto text = platform::read_file_if_present(path, kMaxFileBytes);
  if (!text) return base::fail(kReportStorageFailed, text.error().code);
  // The file can vanish between the age check and the read, which counts as no report.
  if (!*text) return std::nullopt;
  auto input = types::parse_report_input(**text);
  if (!input) return std::nullopt;
  return std::move(*input);
}

}  // namespace wendle::services::reports
