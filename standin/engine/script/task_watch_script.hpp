// What a scripted task's event stream does, checked and ready to play (the script's "task" entry
// of a start method; engine_script.hpp reads it). The items run in order: events, each at its
// place in the task's numbered history; pauses; and ends of the stream, clean or failed.
#pragma once

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kelvor/sidecar/v2/common.pb.h"
#include "kelvor/sidecar/v2/tasks.pb.h"

namespace wendle::standin {

// One event. `event` holds the payload only (or none); the identity is the task's own unless an
// override names another one, so that each check of the client's can be failed on purpose.
struct TaskWatchEvent {
  kelvor::sidecar::v2::TaskEvent event;
  std::optional<std::uint64_t> sequence;
  std::optional<std::string> instance_id;
  std::optional<std::string> task_id;
  std::optional<kelvor::sidecar::v2::SnapshotRef> snapshot;
  bool no_snapshot = false;
  // A payload field of a kind the schema does not know, in place of any payload.
  bool unknown_payload = false;
  // The encoded event is padded to exactly this many bytes.
  std::optional<std::uint64_t> bytes;
};

// The task says nothing for this long, counted from the first time a stream reaches the pause.
struct TaskWatchPause {
  std::chrono::milliseconds length{0};
};

// The stream ends here with this status (OK: a clean end) the first time a stream reaches it.
struct TaskWatchEnd {
  grpc::Status status;
};

using TaskWatchItem = std::variant<TaskWatchEvent, TaskWatchPause, TaskWatchEnd>;

struct TaskScript {
  // The sequence of the start snapshot; the events are numbered on from it.
  std::uint64_t start_sequence = 0;
  std::vector<TaskWatchItem> items;
};

}  // namespace wendle::standin
