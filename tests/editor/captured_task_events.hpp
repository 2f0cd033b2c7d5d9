// A task-event sink that keeps every "sidecar-task" payload it is handed, safe to call from several
// threads and to read while watches run; and a client that needs no sidecar, for the parts of the
// watch that make no call.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/json_value.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::editor::sidecar::test_support {

class CapturedTaskEvents {
 public:
  TaskEventSink sink() const {
    return std::make_shared<const std::function<void(const base::JsonValue&)>>(
        [state = state_](const base::JsonValue& payload) {
          {
            std::lock_guard lock(state->mutex);
            state->events.push_back(payload);
          }
          state->added.notify_all();
        });
  }

  std::vector<base::JsonValue> events() const {
    std::lock_guard lock(state_->mutex);
    return state_->events;
  }

  // The events once there are at least `count`, or all there are when `timeout` passes first.
  std::vector<base::JsonValue> wait_for(
      std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    std::unique_lock lock(state_->mutex);
    state_->added.wait_for(lock, timeout, [&] { return state_->events.size() >= count; });
    return state_->events;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable added;
    std::vector<base::JsonValue> events;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The "kind" of each event, in order.
inline std::vector<std::string> kinds_of(const std::vector<base::JsonValue>& events) {
  std::vector<std::string> kinds;
  for (const auto& event : events) kinds.push_back(event.at("kind").get<std::string>());
  return kinds;
}

// A current client of instance "instance-1" that reaches no sidecar; its events go to `sink`.
inline SidecarClient offline_client(TaskEventSink sink) {
  SidecarClient client;
  client.instance_id = "instance-1";
  client.instance_counter = std::make_shared<std::atomic<std::uint64_t>>(1);
  client.instance_number = 1;
  client.task_event_sink = std::move(sink);
  return client;
}

}  // namespace wendle::editor::sidecar::test_support
