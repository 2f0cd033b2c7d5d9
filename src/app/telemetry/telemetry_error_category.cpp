/*
 * Maps an error code to a coarse category by scanning a table of prefixes from top to bottom.
 */
#include "app/telemetry/telemetry_error_category.hpp"

#include <utility>

namespace wendle::app {

std::string_view telemetry_error_category(std::string_view code) {
  static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
      {"auth_", "authentication_failed"},   {"sidecar_response_timeout", "processing_timeout"},
      {"editor_preview", "preview_failed"}, {"text_preview", "preview_failed"},
      {"editor_save", "save_failed"},       {"text_commit", "save_failed"},
      {"pdf_path", "file_access_failed"},
  };
  // For example "editor_save_x" passes the earlier rows, matches "editor_save" and gives
  // "save_failed"; an empty code matches no row.
  for (const auto& [prefix, category] : kPrefixes) {
    if (code.starts_with(prefix)) return category;
  }
  return "unknown";
}

}  // namespace wendle::app
