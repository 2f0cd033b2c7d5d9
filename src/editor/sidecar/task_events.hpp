// The "sidecar-task" events through which the front end follows a long-running task: a whole
// "snapshot", a "delta" since the previous event of the same watch, and the "watch-error" of a
// background watch that failed. Each is a fresh object built from a copy of the task's snapshot,
// with every key of its kind present (null where the snapshot lacks the source), handed to the
// client's sink; a client without a sink sends nothing. The sink is shared by every copy of the
// client, so these may run on several threads at once. Nothing is returned: a front end that
// misses an event recovers by its own commands.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/sidecar/sidecar_client.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// 11 keys: the snapshot's identity, "sequence", "state", "kind" "snapshot", its whole "text",
// "stage" and "conversion".
void send_task_snapshot_event(const SidecarClient& client, const protocol::v2::TaskSnapshot& task);

// 12 keys: as a snapshot, with "afterSequence" (the sequence of the watch's previous event) and
// "textDelta" (the text added since, possibly empty) in place of "text"; "kind" "delta".
void send_task_delta_event(const SidecarClient& client, const protocol::v2::TaskSnapshot& task,
                           std::uint64_t after_sequence, std::string_view text_delta);

// 10 keys: the snapshot's identity, "sequence" and "state", "kind" "watch-error",
// "conversionTaskId" (the Word conversion's own id, another namespace than "taskId") and "error".
// Only while the client is current: after a restart the old watch's failure is nobody's news.
void send_task_watch_error_event(const SidecarClient& client,
                                 const protocol::v2::TaskSnapshot& task,
                                 std::string_view conversion_task_id, std::string_view error);

}  // namespace wendle::editor::sidecar
