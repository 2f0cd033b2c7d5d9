/*
 * Uploads the head of the event queue and then deletes from the queue what the server has settled.
 * The lock is held twice, for taking the batch and for removing ids, and is free during the
 * request, so recording does not wait for the network. Sent events stay in the file until their
 * ids come back, so an upload cut short in between leaves them there for a later one.
 */
#include "services/telemetry/send_telemetry_batch.hpp"

#include <chrono>

#include "base/utf8.hpp"
#include "platform/environment_variable.hpp"
#include "services/maker_api/api_url.hpp"
#include "services/telemetry/install_id.hpp"
#include "services/telemetry/telemetry_clock.hpp"
#include "services/telemetry/telemetry_queue.hpp"
#include "types/tea_response.hpp"

namespace wendle::services::telemetry {
namespace {

constexpr std::string_view kBatchPath = "/api/tracking/events/batch";

// Without a `stopping` function the upload runs through.
bool should_stop(const TelemetryUpload& upload) { return upload.stopping && upload.stopping(); }

// Steps under the first hold of the lock: the pruned queue is written back and its head taken.
std::optional<std::vector<types::TelemetryBatchEvent>> take_batch(const TelemetryUpload& upload) {
  auto [guard, broken] = upload.queue_lock->lock();
  if (broken) return std::nullopt;
  auto queue = read_telemetry_queue(upload.app_data_dir);
  if (!queue) return std::nullopt;
  const std::int64_t now = unix_seconds(std::chrono::system_clock::now());
  queue->events = prune_old_telemetry_entries(std::move(queue->events), now);
  if (!write_telemetry_queue(upload.app_data_dir, *queue)) return std::nullopt;

  std::vector<types::TelemetryBatchEvent> batch;
  // Entries are moved out of the queue in memory only, after the file was written, so the file
  // still holds the whole batch. `queued_at` is not sent.
  for (auto& entry : queue->events) {
    if (batch.size() == kMaxBatchEvents) break;
    batch.push_back({.event_id = std::move(entry.event_id),
                     .event = std::move(entry.event),
                     .occurred_at = std::move(entry.occurred_at),
                     .properties = std::move(entry.properties)});
  }
  return batch;
}

// The reply's confirmed ids, or none when the exchange or its reply failed.
std::optional<std::vector<std::string>> post_batch(const TelemetryUpload& upload,
                                                   std::string body) {
  auto url = maker_api::join_api_url(upload.api_base_url, kBatchPath);
  if (!url) return std::nullopt;
  maker_api::HttpRequest request{.method = "POST",
                                 .url = std::move(*url),
                                 .body = std::move(body),
                                 .content_type = "application/json"};
  if (upload.token) request.headers.push_back({"Authorization", *upload.token});
  const auto reply = upload.client->send(request);
  if (reply.outcome != maker_api::HttpOutcome::complete) return std::nullopt;
  auto envelope = types::parse_tea_response_batch_response(reply.body);
  // A complete exchange is not enough: a non-zero code or a reply without a payload confirms
  // nothing, and the whole batch stays queued.
  if (!envelope || envelope->code != 0 || !envelope->data) return std::nullopt;
  return confirmed_event_ids(*envelope->data);
}

void remove_confirmed(const TelemetryUpload& upload, const std::vector<std::string>& ids) {
  auto [guard, broken] = upload.queue_lock->lock();
  if (broken) return;
  auto queue = read_telemetry_queue(upload.app_data_dir);
  if (!queue) return;
  queue->events = remove_sent_telemetry_entries(std::move(queue->events), ids);
  // A failed write leaves the confirmed events queued; the server names them duplicates next time.
  (void)write_telemetry_queue(upload.app_data_dir, *queue);
}

}  // namespace

void send_telemetry_batch(const TelemetryUpload& upload) {
  if (should_stop(upload)) return;
  auto batch = take_batch(upload);
  // An empty queue ends here, before load_install_id could create an id that is not needed yet.
  if (!batch || batch->empty() || should_stop(upload)) return;
  auto install_id = load_install_id(upload.app_data_dir);
  // The last time stopping is asked about; once the request is out, confirmed ids are removed even
  // if the program is ending, which spares sending them again.
  if (!install_id || should_stop(upload)) return;

  const std::string body = types::encode_telemetry_batch(
      {.install_id = std::move(*install_id),
       .session_id = upload.session_id,
       .app_version = upload.app_version,
       .platform = "windows",
       .arch = "x86_64",
       .locale = locale_or_und(platform::environment_variable("LANG")),
       .events = std::move(*batch)});
  auto ids = post_batch(upload, body);
  if (!ids || ids->empty()) return;
  remove_confirmed(upload, *ids);
}

std::string locale_or_und(const std::optional<std::string>& lang) {
  if (!lang || !base::is_valid_utf8(*lang)) return "und";
  return *lang;
}

// With accepted a, duplicated b, and rejected c (code "bad") and d (code " "), the result is a, b,
// c; d stays queued and may go out again. Repeated ids are not merged.
std::vector<std::string> confirmed_event_ids(const types::BatchResponse& reply) {
  std::vector<std::string> ids = reply.accepted_event_ids;
  ids.insert(ids.end(), reply.duplicated_event_ids.begin(), reply.duplicated_event_ids.end());
  for (const auto& rejected : reply.rejected) {
    if (!base::trim_unicode_whitespace(rejected.code).empty()) ids.push_back(rejected.event_id);
  }
  return ids;
}

}  // namespace wendle::services::telemetry
