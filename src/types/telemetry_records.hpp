// Telemetry events: as queued in the local queue file, and as sent in a batch to the maker's API.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/json_record.hpp"

namespace wendle::types {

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

}  // namespace wendle::types

namespace wendle::base {

// clang-format off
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
// clang-format on

}  // namespace wendle::base
