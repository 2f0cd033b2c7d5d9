/*
 * Turns the result of opening a document into a single usage event: a success reports the page
 * count and a coarse size bucket in place of the exact size, a failure only the category of its
 * error code.
 */
#include "app/document_open/first_open_event.hpp"

#include "app/application.hpp"
#include "app/telemetry/telemetry_error_category.hpp"
#include "app/telemetry/track_event.hpp"

namespace wendle::app {

std::string_view file_size_bucket(std::uint64_t bytes) {
  constexpr std::uint64_t kMiB = 1'048'576;
  if (bytes < kMiB) return "lt_1mb";
  // The first bound that exceeds the size wins, so 10'485'759 bytes is still "1_10mb", while
  // exactly 10'485'760 falls through to "10_50mb".
  if (bytes < 10 * kMiB) return "1_10mb";
  if (bytes < 50 * kMiB) return "10_50mb";
  if (bytes < 200 * kMiB) return "50_200mb";
  return "gte_200mb";
}

void track_first_open(Application& app, const base::Result<types::EditorSession>& opened) {
  auto& states = app.states();
  if (opened) {
    track_event(app, states.auth, states.telemetry, "pdf_opened",
                base::JsonValue{{"pageCount", opened->page_count},
                                {"fileSizeBucket", file_size_bucket(opened->file_size)}});
    return;
  }
  track_event(app, states.auth, states.telemetry, "pdf_open_failed",
              base::JsonValue{{"errorCode", telemetry_error_category(opened.error().code)}});
}

}  // namespace wendle::app
