// The error text of a reply that refused a report.
#pragma once

#include <string>

#include "base/json_value.hpp"

namespace wendle::services::reports {

// "error_code=<code>:api_code=<code member or -1>", then the "http_status", "request_id" and
// "oss_code" segments of the message's tail that are well formed, in order. The code is the
// message's head (before its first ":") when that reads "report_..." (7 to 128 letters, digits,
// "-", "." or "_"), "report_attachment_parameters_invalid" for the server's generic parameter
// complaint, else "report_server_failed".
std::string report_server_error(const base::JsonValue& body);

}  // namespace wendle::services::reports
