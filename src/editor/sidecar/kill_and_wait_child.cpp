#include "editor/sidecar/kill_and_wait_child.hpp"

#include <algorithm>
#include <thread>

namespace wendle::editor::sidecar {

std::expected<KillWaitOutcome, std::string> kill_and_wait_child(platform::ChildProcess& child,
                                                                std::chrono::milliseconds timeout) {
  auto status = child.try_wait();
  if (!status) return std::unexpected(status.error());
  if (*status) return KillWaitOutcome::exited;
  (void)child.kill();
  const auto start = std::chrono::steady_clock::now();
  while (true) {
    status = child.try_wait();
    if (!status) return std::unexpected(status.error());
    if (*status) return KillWaitOutcome::exited;
    auto passed = std::chrono::steady_clock::now() - start;
    if (passed >= timeout) return KillWaitOutcome::still_running;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        timeout - passed, std::chrono::milliseconds(20)));
  }
}

}  // namespace wendle::editor::sidecar
