// The names of the usage events this program records; the queue takes no other.
#pragma once

#include <array>
#include <string_view>

namespace wendle::services::telemetry {

inline constexpr std::array<std::string_view, 9> kTelemetryEventNames = {
    "app_started",        "login_succeeded",    "logout",
    "pdf_opened",         "pdf_open_failed",    "pdf_preview_succeeded",
    "pdf_preview_failed", "pdf_save_succeeded", "pdf_save_failed"};

constexpr bool is_telemetry_event_name(std::string_view name) {
  for (std::string_view known : kTelemetryEventNames) {
    if (known == name) return true;
  }
  return false;
}

}  // namespace wendle::services::telemetry
