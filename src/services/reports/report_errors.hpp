// The error texts of problem reports. The front end finds the code either as the whole text, as
// its leading segment, or after "error_code="; more keys follow as ":key=value" segments.
#pragma once

#include <string_view>

namespace wendle::services::reports {

// The id is no UUID, the details are too long, or the stage is not one a submission takes.
inline constexpr std::string_view kReportInvalid = "report_invalid";
// No data folder, a folder that cannot be made, a file that cannot be written or read.
inline constexpr std::string_view kReportStorageFailed = "report_storage_failed";
// No usable account token, or the server's reply code 401.
inline constexpr std::string_view kReportLoginRequired = "report_login_required";
// No client, or the request was not sent or not answered in time.
inline constexpr std::string_view kReportNetworkFailed = "report_network_failed";
// A 2xx body that cannot be read or is not JSON, or code 0 without a result.
inline constexpr std::string_view kReportResponseInvalid = "report_response_invalid";
// Followed by the HTTP status of a reply outside 200..299.
inline constexpr std::string_view kReportServerFailedStatusPrefix =
    "report_server_failed:http_status=";

}  // namespace wendle::services::reports
