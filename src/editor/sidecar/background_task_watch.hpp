// The watch that follows a Word conversion after its route has answered: the route returns as soon
// as the task carries the conversion's state, and this detached job follows the same task to its
// final state, so that the front end keeps receiving its "sidecar-task" events, and reports a
// failed watch as one "watch-error".
#pragma once

#include <string>

#include "base/worker_pool.hpp"
#include "editor/sidecar/sidecar_client.hpp"
#include "editor/sidecar/task_watch.hpp"
#include "protocol/messages/all.hpp"

namespace wendle::editor::sidecar {

// Queues the job on `pool`, which owns the client copy (and with it a share of the connection and
// the sink), the start snapshot as the start call returned it, and the conversion's own task id
// (empty when the route had none). The job watches from the start snapshot (so the early events
// go out a second time) until the task ends; a result is dropped, the last event has told it. A
// failure goes out as a "watch-error" with the start snapshot's sequence and state, unless the
// client is no longer current (a newer sidecar, or the end of the program), and then nothing goes
// out. Nobody waits for the job; the end of the program ends it at once. Any thread.
void watch_task_in_background(base::WorkerPool& pool, SidecarClient client,
                              protocol::v2::TaskSnapshot start, std::string conversion_task_id,
                              TaskWatchTimings timings = {});

}  // namespace wendle::editor::sidecar
