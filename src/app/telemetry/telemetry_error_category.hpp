// The coarse class that usage events of failed opens, previews and saves carry under "errorCode"
// in place of the error code itself, so that no detail of a failure leaves the machine.
#pragma once

#include <string_view>

namespace wendle::app {

// One of "unknown", "authentication_failed", "processing_timeout", "preview_failed",
// "save_failed", "file_access_failed", decided by the code's prefix (byte for byte,
// case-sensitive; the first prefix that matches wins).
std::string_view telemetry_error_category(std::string_view code);

}  // namespace wendle::app
