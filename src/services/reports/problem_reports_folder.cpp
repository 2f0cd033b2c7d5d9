/*
 * Makes the directory for local report copies and clears expired files from it; the first step
 * reports its failure, the second reports none.
 */
#include "services/reports/problem_reports_folder.hpp"

#include <chrono>
#include <system_error>

#include "platform/private_folder.hpp"
#include "services/reports/report_errors.hpp"
#include "services/reports/report_submission.hpp"

namespace wendle::services::reports {
namespace {

namespace fs = std::filesystem;

constexpr auto kMaxCopyAge = std::chrono::seconds(259200);  // 3 days

bool is_old_regular_file(const fs::directory_entry& entry) {
  std::error_code error;
  // is_regular_file follows links, so a link to a plain file passes it; the is_symlink test is
  // what makes such links stay.
  if (!entry.is_regular_file(error) || entry.is_symlink(error)) return false;
  const auto changed = fs::last_write_time(entry.path(), error);
  return !error && fs::file_time_type::clock::now() - changed > kMaxCopyAge;
}

}  // namespace

base::Result<fs::path> make_problem_reports_folder(const base::Result<fs::path>& app_data_dir) {
  if (!app_data_dir) return base::fail(kReportStorageFailed, app_data_dir.error().code);
  fs::path folder = *app_data_dir / kProblemReportsFolderName;
  if (auto made = platform::ensure_private_folder(folder); !made)
    return base::fail(kReportStorageFailed, made.error().code);
  return folder;
}

void remove_old_problem_reports(const fs::path& folder) {
  std::error_code error;
  // A folder that cannot be opened or stepped through ends the loop, while a failed deletion goes
  // to its own error_code and the sweep moves on.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!is_old_regular_file(*it)) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

}  // namespace wendle::services::reports
