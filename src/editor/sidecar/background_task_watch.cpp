#include "editor/sidecar/background_task_watch.hpp"

#include <utility>

#include "editor/sidecar/task_events.hpp"

namespace wendle::editor::sidecar {

void watch_task_in_background(base::WorkerPool& pool, SidecarClient client,
                              protocol::v2::TaskSnapshot start, std::string conversion_task_id,
                              TaskWatchTimings timings) {
  // A pool that takes no job at all has no thread left to run one; the conversion then goes
  // unwatched, and the front end asks for its status by command, as it does after any lost event.
  (void)pool.submit([client = std::move(client), start = std::move(start),
                     conversion_task_id = std::move(conversion_task_id), timings] {
    auto outcome = watch_task_until_done(client, start, /*return_on_conversion=*/false, timings);
    if (!outcome)
      send_task_watch_error_event(client, start, conversion_task_id, outcome.error().code);
  });
}

}  // namespace wendle::editor::sidecar
