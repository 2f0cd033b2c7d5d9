#include "editor/sidecar/task_events.hpp"

#include <string>

#include "editor/codec/bridge_json.hpp"

namespace wendle::editor::sidecar {
namespace {

namespace v2 = protocol::v2;

// The keys every kind carries.
base::JsonValue identity_keys(const v2::TaskSnapshot& task, std::string_view kind) {
  base::JsonValue payload = base::JsonValue::object();
  payload["instanceId"] = task.instance_id;
  payload["sessionId"] = task.snapshot ? base::JsonValue(task.snapshot->session_id) : nullptr;
  payload["artifactRevisionId"] =
      task.snapshot ? base::JsonValue(task.snapshot->artifact_revision_id) : nullptr;
  payload["taskId"] = task.task_id;
  payload["requestId"] = task.request_id;
  payload["sequence"] = task.sequence;
  // The number as received, also outside the enum: the front end decides what it means.
  payload["state"] = task.state;
  payload["kind"] = kind;
  return payload;
}

// "stage" and "conversion", which the snapshot and delta kinds share. A conversion that does not
// render goes out as null, and the event still goes out.
void add_progress_keys(base::JsonValue& payload, const v2::TaskSnapshot& task) {
  payload["stage"] = task.progress ? base::JsonValue(task.progress->stage) : nullptr;
  base::JsonValue conversion = nullptr;
  if (task.conversion) {
    if (auto rendered = codec::bridge_to_json(*task.conversion)) conversion = std::move(*rendered);
  }
  payload["conversion"] = std::move(conversion);
}

}  // namespace

void send_task_snapshot_event(const SidecarClient& client, const v2::TaskSnapshot& task) {
  if (!client.task_event_sink) return;
  base::JsonValue payload = identity_keys(task, "snapshot");
  payload["text"] = task.text;
  add_progress_keys(payload, task);
  (*client.task_event_sink)(payload);
}

void send_task_delta_event(const SidecarClient& client, const v2::TaskSnapshot& task,
                           std::uint64_t after_sequence, std::string_view text_delta) {
  if (!client.task_event_sink) return;
  base::JsonValue payload = identity_keys(task, "delta");
  payload["afterSequence"] = after_sequence;
  payload["textDelta"] = std::string{text_delta};
  add_progress_keys(payload, task);
  (*client.task_event_sink)(payload);
}

void send_task_watch_error_event(const SidecarClient& client, const v2::TaskSnapshot& task,
                                 std::string_view conversion_task_id, std::string_view error) {
  if (!check_sidecar_instance(client)) return;
  if (!client.task_event_sink) return;
  base::JsonValue payload = identity_keys(task, "watch-error");
  payload["conversionTaskId"] = std::string{conversion_task_id};
  payload["error"] = std::string{error};
  (*client.task_event_sink)(payload);
}

}  // namespace wendle::editor::sidecar
