// Sending a problem report to the maker: a local copy is kept in "problem-reports" until the
// server confirms the report.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "base/result.hpp"
#include "services/maker_api/http_client_settings.hpp"
#include "types/report_records.hpp"

namespace wendle::services::reports {

inline constexpr char kProblemReportsFolderName[] = "problem-reports";

// The settings of the client built for every submission: a 600 s request timeout, no connect
// timeout of its own, redirects handed back as their status.
maker_api::HttpClientSettings report_http_client_settings();

struct ReportSubmission {
  // The application data folder, as the shell resolves it.
  base::Result<std::filesystem::path> app_data_dir;
  // The configured base of the maker's API; trailing "/" are dropped before the path.
  std::string api_base_url;
  // This application's version text.
  std::string app_version;
  // The account token as stored: empty when signed out. Called only once the local copy is
  // written.
  std::function<base::Result<std::string>()> read_token;
  maker_api::HttpClientSettings client_settings = report_http_client_settings();
  // The whole request, in place of the client's timeout.
  std::chrono::milliseconds request_timeout = std::chrono::seconds(15);
};

// Validates the report (a UUID id, details of at most 512000 bytes, stage "commit", "export",
// "preview" or "refresh"), deletes the entries of "problem-reports" older than 3 days (regular
// files only), writes the local copy "<id>.json", and POSTs the report document to
// "/api/pdf-reports" with the token as "Authorization". A reply with code 0 deletes the local copy
// and gives its result; every other failure after the copy is written keeps it. Errors:
// "report_invalid", "report_storage_failed", "report_login_required" (no token, or code 401),
// "report_network_failed", "report_server_failed:http_status=<status>",
// "report_response_invalid", and the "error_code=..." texts of report_server_error. Blocks for
// the exchange: worker threads only.
[[nodiscard]] base::Result<types::ReportResult> submit_report(const ReportSubmission& submission,
                                                              const types::ReportInput& input);

}  // namespace wendle::services::reports
