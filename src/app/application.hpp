// The running application: the handle that start-up, the hooks and every command body receive.
// It owns the managed states and the worker pool that runs the task commands and the blocking
// work, and reaches the desktop shell through its port.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/dispatch/command_lanes.hpp"
#include "app/shell/shell_port.hpp"
#include "app/states/managed_states.hpp"
#include "base/result.hpp"
#include "base/worker_pool.hpp"

namespace wendle::app {

class Application {
 public:
  // Builds the managed states in their fixed order. `arguments` are the process's arguments, the
  // program path first. The error's code is the text start-up stops with. The pool must have the
  // lanes of command_lanes.hpp.
  [[nodiscard]] static base::Result<std::unique_ptr<Application>> create(
      ShellPort& shell, std::vector<std::string> arguments,
      base::WorkerPoolOptions workers = command_pool_options());

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  // The program is ending: sets the sidecar state's shutting-down flag, so that background work
  // waiting on it (the system font import) ends at once, then runs every job still queued on the
  // pool before the states go away.
  ~Application();

  ShellPort& shell() const { return shell_; }
  ManagedStates& states() { return states_; }
  base::WorkerPool& workers() { return workers_; }
  const std::vector<std::string>& arguments() const { return arguments_; }

 private:
  Application(ShellPort& shell, std::vector<std::string> arguments,
              std::string telemetry_session_id, base::WorkerPoolOptions workers)
      : shell_(shell),
        arguments_(std::move(arguments)),
        states_(std::move(telemetry_session_id)),
        workers_(std::move(workers)) {}

  ShellPort& shell_;
  const std::vector<std::string> arguments_;
  ManagedStates states_;
  // Declared last so that it is destroyed first: jobs hold a reference to this object.
  base::WorkerPool workers_;
};

}  // namespace wendle::app
