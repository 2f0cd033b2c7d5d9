// Following a long-running task to its end: the task's event stream (TaskService.WatchTask) is
// read one window after another, each stream resumed right after the last accepted event; the
// changes go to the front end as "sidecar-task" events (task_watch_state.hpp); a sidecar that no
// longer holds the events the watch needs is asked for the task's whole snapshot (GetTask); short
// failures are ridden over, and the third in a row ends the watch.
#pragma once

#include <chrono>

#include "base/json_value.hpp"
#include "base/result.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// The watch's times; tests shorten them.
struct TaskWatchTimings {
  // How long one stream stays open. Its end is the normal end of a quiet stream, not a failure:
  // the watch opens the next one at once.
  std::chrono::nanoseconds window = std::chrono::seconds(30);
  // The deadline of a GetTask call.
  std::chrono::nanoseconds get_task_deadline = std::chrono::seconds(5);
  // The least time between two delta events while text streams in.
  std::chrono::nanoseconds flush_interval = std::chrono::milliseconds(100);
  // The back-off before reopening after a failed call or an ended stream is this times the count
  // of failures in a row.
  std::chrono::nanoseconds backoff_step = std::chrono::milliseconds(100);
  // How long a quiet stream is waited on before the watch looks again whether its sidecar is
  // still the current one. A sidecar that was replaced may keep its stream open without a word,
  // and the watch must not outlast its instance by a whole window.
  std::chrono::nanoseconds instance_check = std::chrono::milliseconds(200);
};

// The task's result as JSON (agent result, watermark analysis, similar watermarks or conversion;
// with `return_on_conversion`, the conversion as soon as the task carries one), or the error that
// ended the watch: "sidecar_task_identity_invalid", "sidecar_instance_changed",
// "sidecar_task_sequence_invalid", "sidecar_task_event_invalid",
// "sidecar_task_resource_exhausted", "sidecar_task_stream_incomplete",
// "sidecar_task_state_invalid", "sidecar_task_cancelled", "sidecar_task_result_missing", the
// failed task's own error, or a failed call's error code. The watch never cancels the task.
// Blocks until then; the end of the program (the client's calls in flight) ends it at once, and a
// change of the sidecar instance within `timings.instance_check` even while the old sidecar's
// stream stays open, both with "sidecar_instance_changed". Worker threads only.
[[nodiscard]] base::Result<base::JsonValue> watch_task_until_done(
    const SidecarClient& client, protocol::v2::TaskSnapshot start, bool return_on_conversion,
    const TaskWatchTimings& timings = {});

}  // namespace wendle::editor::sidecar
