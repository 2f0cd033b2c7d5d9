// The upload of queued usage events: the oldest 50 go to the maker's API in one request, and the
// events the server names as taken leave the queue. Nobody waits for it or hears how it went; an
// upload that fails leaves the queue for a later one.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "services/maker_api/http_client.hpp"
#include "services/telemetry/telemetry_queue_lock.hpp"
#include "types/telemetry_records.hpp"

namespace wendle::services::telemetry {

inline constexpr std::size_t kMaxBatchEvents = 50;

// What one upload uses; it owns its share of everything, so it may outlive its starter.
struct TelemetryUpload {
  base::Result<std::filesystem::path> app_data_dir;
  std::string api_base_url;  // without a trailing "/"
  std::string session_id;
  std::string app_version;
  std::shared_ptr<const maker_api::HttpClient> client;
  std::shared_ptr<TelemetryQueueLock> queue_lock;
  // Sent as "Authorization" exactly as it is; none: no such header.
  std::optional<std::string> token;
  // Asked between the steps: true ends the upload there (the program is ending).
  std::function<bool()> stopping;
};

// Under the lock: reads the queue, prunes it and writes it back (also when nothing went), takes
// its first 50 entries. Then, without the lock: loads the installation id and POSTs the batch to
// "/api/tracking/events/batch". A 2xx reply with code 0 and a payload names the events to remove
// (accepted, duplicated, and rejected with a non-blank code); they leave the queue, re-read under
// the lock so that events recorded meanwhile stay. Every failure ends the upload silently.
// Blocks for the exchange: worker threads only.
void send_telemetry_batch(const TelemetryUpload& upload);

// LANG as it is when set to valid UTF-8 (also empty); otherwise "und".
std::string locale_or_und(const std::optional<std::string>& lang);

// The ids a reply lets go of, in this order: accepted, duplicated, then rejected ones whose code
// is not blank.
std::vector<std::string> confirmed_event_ids(const types::BatchResponse& reply);

}  // namespace wendle::services::telemetry
