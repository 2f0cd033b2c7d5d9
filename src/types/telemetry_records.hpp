// Telemetry: the switch and the event queue as kept in their local files, the batch sent to the
// maker's API, and the API's answer to it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

// The whole of "settings.json".
struct TelemetrySettings {
  bool enabled = true;  // on until the user switches it off, also without the file
  friend bool operator==(const TelemetrySettings&, const TelemetrySettings&) = default;
};

// Event properties; the map keeps its keys in ascending byte order, as they are written.
using TelemetryProperties = std::map<std::string, base::JsonValue>;

// One queued event.
struct QueueEntry {
  std::string event_id;
  std::string event;
  std::string occurred_at;
  TelemetryProperties properties;
  std::int64_t queued_at = 0;  // seconds since 1970, for pruning
  friend bool operator==(const QueueEntry&, const QueueEntry&) = default;
};

// The whole of "events.json", oldest entry first.
struct QueueFile {
  std::vector<QueueEntry> events;
  friend bool operator==(const QueueFile&, const QueueFile&) = default;
};

// One event of an upload batch: a queued event without its queue time.
struct TelemetryBatchEvent {
  std::string event_id;
  std::string event;
  std::string occurred_at;
  TelemetryProperties properties;
  friend bool operator==(const TelemetryBatchEvent&, const TelemetryBatchEvent&) = default;
};

// The body of a batch upload; the events come last.
struct TelemetryBatchBody {
  std::string install_id;
  std::string session_id;
  std::string app_version;
  std::string platform;
  std::string arch;
  std::string locale;
  std::vector<TelemetryBatchEvent> events;
  friend bool operator==(const TelemetryBatchBody&, const TelemetryBatchBody&) = default;
};

struct RejectedEvent {
  std::string event_id;
  std::string code;  // the server's reason; a blank one leaves the event queued
  friend bool operator==(const RejectedEvent&, const RejectedEvent&) = default;
};

// What the server took of a batch; a list it leaves out is empty.
struct BatchResponse {
  std::vector<std::string> accepted_event_ids;
  std::vector<std::string> duplicated_event_ids;
  std::vector<RejectedEvent> rejected;
  friend bool operator==(const BatchResponse&, const BatchResponse&) = default;
};

// The files' whole text: one record, then only white space.
[[nodiscard]] base::JsonResult<TelemetrySettings> parse_telemetry_settings(std::string_view text);
[[nodiscard]] base::JsonResult<QueueFile> parse_queue_file(std::string_view text);

// Compact text: the files' content, and the body of an upload.
std::string encode_telemetry_settings(const TelemetrySettings& settings);
std::string encode_queue_file(const QueueFile& queue);
std::string encode_telemetry_batch(const TelemetryBatchBody& batch);

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
template <>
struct JsonRecord<types::TelemetrySettings> {
  using R = types::TelemetrySettings;
  static constexpr auto spec = record<R>("TelemetrySettings", UnknownKeys::ignore,
      required("enabled", &R::enabled));
};

template <>
struct JsonRecord<types::QueueEntry> {
  using R = types::QueueEntry;
  static constexpr auto spec = record<R>("QueueEntry", UnknownKeys::ignore,
      required("eventId", &R::event_id),
      required("event", &R::event),
      required("occurredAt", &R::occurred_at),
      required("properties", &R::properties),
      required("queuedAt", &R::queued_at));
};

template <>
struct JsonRecord<types::QueueFile> {
  using R = types::QueueFile;
  static constexpr auto spec = record<R>("QueueFile", UnknownKeys::ignore,
      required("events", &R::events));
};

template <>
struct JsonRecord<types::TelemetryBatchEvent> {
  using R = types::TelemetryBatchEvent;
  static constexpr auto spec = record<R>("TelemetryBatchEvent", UnknownKeys::ignore,
      required("eventId", &R::event_id),
      required("event", &R::event),
      required("occurredAt", &R::occurred_at),
      required("properties", &R::properties));
};

template <>
struct JsonRecord<types::TelemetryBatchBody> {
  using R = types::TelemetryBatchBody;
  static constexpr auto spec = record<R>("TelemetryBatchBody", UnknownKeys::ignore,
      required("installId", &R::install_id),
      required("sessionId", &R::session_id),
      required("appVersion", &R::app_version),
      required("platform", &R::platform),
      required("arch", &R::arch),
      required("locale", &R::locale),
      required("events", &R::events));
};

template <>
struct JsonRecord<types::RejectedEvent> {
  using R = types::RejectedEvent;
  static constexpr auto spec = record<R>("RejectedEvent", UnknownKeys::ignore,
      required("eventId", &R::event_id),
      required("code", &R::code));
};

// An absent list, also past the end of the array form, is empty; null is refused.
template <>
struct JsonRecord<types::BatchResponse> {
  using R = types::BatchResponse;
  static constexpr auto spec = record<R>("BatchResponse", UnknownKeys::ignore,
      defaulted("acceptedEventIds", &R::accepted_event_ids,
                +[] { return std::vector<std::string>(); }),
      defaulted("duplicatedEventIds", &R::duplicated_event_ids,
                +[] { return std::vector<std::string>(); }),
      defaulted("rejected", &R::rejected, +[] { return std::vector<types::RejectedEvent>(); }));
};
// clang-format on

}  // namespace wendle::base
