#include "editor/sidecar/sidecar_process.hpp"

#include <chrono>
#include <thread>
#include <utility>

#include "editor/sidecar/kill_and_wait_child.hpp"

namespace wendle::editor::sidecar {

SidecarProcess::SidecarProcess(platform::ChildProcess child, platform::UniqueFd stdin_pipe,
                               std::string secret, SidecarHandshake handshake,
                               DiagnosticSink diagnostics)
    : child_(std::move(child)),
      stdin_(std::move(stdin_pipe)),
      secret_(std::move(secret)),
      handshake_(std::move(handshake)),
      diagnostics_(std::move(diagnostics)) {}

SidecarProcess::~SidecarProcess() { stop_sidecar_child(*this); }

SidecarProcess& SidecarProcess::operator=(SidecarProcess&& other) noexcept {
  if (this != &other) {
    stop_sidecar_child(*this);
    child_ = std::move(other.child_);
    stdin_ = std::move(other.stdin_);
    secret_ = std::move(other.secret_);
    handshake_ = std::move(other.handshake_);
    diagnostics_ = std::move(other.diagnostics_);
  }
  return *this;
}

void stop_sidecar_child(SidecarProcess& process) {
  if (!process.child_.valid()) return;  // moved from, or already stopped
  process.stdin_.reset();
  for (int attempt = 0; attempt < 10; ++attempt) {
    auto status = process.child_.try_wait();
    if (status && *status) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  auto outcome = kill_and_wait_child(process.child_, std::chrono::seconds(1));
  if ((!outcome || *outcome == KillWaitOutcome::still_running) && process.diagnostics_) {
    process.diagnostics_("kelvor sidecar cleanup timed out during shutdown\n");
  }
}

}  // namespace wendle::editor::sidecar
