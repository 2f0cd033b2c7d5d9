/*
 * Turns the relative timeout into a deadline on the child's own clock, then maps the answer to an
 * outcome and a failure to its bare code.
 */
#include "editor/sidecar/kill_and_wait_child.hpp"

namespace wendle::editor::sidecar {

std::expected<KillWaitOutcome, std::string> kill_and_wait_child(platform::ChildProcess& child,
                                                                std::chrono::milliseconds timeout) {
  auto status = child.kill_and_wait_until(platform::ChildProcess::Clock::now() + timeout);
  if (!status) return std::unexpected(status.error().code);
  return *status ? KillWaitOutcome::exited : KillWaitOutcome::still_running;
}

}  // namespace wendle::editor::sidecar
