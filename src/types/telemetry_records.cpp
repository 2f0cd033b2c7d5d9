// The telemetry files' readers and the telemetry writers, compiled once here.
#include "types/telemetry_records.hpp"

namespace wendle::types {

// `enabled` is required, so "{}" is an error and does not fall back to the member's default of
// true.
base::JsonResult<TelemetrySettings> parse_telemetry_settings(std::string_view text) {
  return base::decode_from_text<TelemetrySettings>(text);
}

base::JsonResult<QueueFile> parse_queue_file(std::string_view text) {
  return base::decode_from_text<QueueFile>(text);
}

std::string encode_telemetry_settings(const TelemetrySettings& settings) {
  return base::encode_to_text(settings);
}

// Writes each entry's `queuedAt`, without which parse_queue_file would refuse the text.
std::string encode_queue_file(const QueueFile& queue) { return base::encode_to_text(queue); }

// Carries no queue time; the answer refers to events by their ids.
std::string encode_telemetry_batch(const TelemetryBatchBody& batch) {
  return base::encode_to_text(batch);
}

}  // namespace wendle::types
