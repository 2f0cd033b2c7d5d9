// The report as the maker receives it, and as its local copy keeps it until the server confirms.
#pragma once

#include <string>
#include <string_view>

#include "types/report_records.hpp"

namespace wendle::services::reports {

// {"appVersion", "details", "id", "platform": "windows", "stage"}: compact, keys in byte order.
std::string report_document(const types::ReportInput& input, std::string_view app_version);

}  // namespace wendle::services::reports
