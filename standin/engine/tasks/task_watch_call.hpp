// One TaskService.WatchTask call: reads the request, sends the response head at once (the client
// stops timing the call's start there), then plays the task's history from the request's
// `after_sequence` (task_watch_playback.hpp). Every wait, a pause or a stream held open, runs on a
// worker and ends as soon as the client goes away or the engine stops, so no stream outlives its
// cancel.
#pragma once

#include <grpcpp/generic/async_generic_service.h>

#include <memory>
#include <string>

#include "standin/engine/calls/call_environment.hpp"
#include "standin/engine/calls/method_table.hpp"
#include "standin/engine/tasks/task_store.hpp"

namespace wendle::standin {

// A task it does not know in the request's session is NOT_FOUND ("editor_task_not_found"), sent
// without a response head.
grpc::ServerGenericBidiReactor* new_task_watch_call(CallEnvironment environment, std::string peer,
                                                    RecordCall record,
                                                    std::shared_ptr<const TaskStore> tasks);

}  // namespace wendle::standin
