// A task's start snapshot and its early events can reach the task-event sink twice: the Word
// conversion route watches the task until its record arrives, and the background watch that
// follows it starts again from the start snapshot. The front end gets each (taskId, sequence)
// once.
#pragma once

#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::sidecar {

// A sink that hands `sink` every payload except a "snapshot" or "delta" whose "taskId" and
// "sequence" it has already handed on ("watch-error" payloads always pass). It remembers the last
// 4096 pairs, more than any two watches of live tasks resend. Any thread; none gives none.
[[nodiscard]] TaskEventSink without_repeated_task_events(TaskEventSink sink);

}  // namespace wendle::editor::sidecar
