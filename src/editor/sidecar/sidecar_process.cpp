/*
 * Keeps a started child together with its input pipe and stops it when the handle is destroyed or
 * overwritten. Both paths run the same stop: close the input, wait, and kill only if no exit was
 * seen. The child's validity alone decides whether there is anything to stop, so a moved-from
 * handle passes through without effect.
 */
#include "editor/sidecar/sidecar_process.hpp"

#include <chrono>
#include <utility>

namespace wendle::editor::sidecar {
namespace {

// How long a sidecar that lost its standard input has to exit by itself, and how long a killed
// one is waited for.
constexpr std::chrono::milliseconds kExitWait{500};
constexpr std::chrono::seconds kKillWait{1};

}  // namespace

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
    // The old child is stopped while its own pipe and diagnostics are still in place; the
    // self-check above keeps a self-assignment from stopping a live child.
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
  using Clock = platform::ChildProcess::Clock;
  // Must come before the wait: with the input still open the child has no signal to exit.
  process.stdin_.reset();
  auto exited = process.child_.wait_until(Clock::now() + kExitWait);
  // A wait that fails counts like one that timed out and goes on to the kill.
  if (exited && *exited) return;
  auto gone = process.child_.kill_and_wait_until(Clock::now() + kKillWait);
  if ((!gone || !*gone) && process.diagnostics_) {
    process.diagnostics_("kelvor sidecar cleanup timed out during shutdown\n");
  }
}

}  // namespace wendle::editor::sidecar
