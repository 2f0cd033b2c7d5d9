// The handle of one running sidecar.
#pragma once

#include <string>

#include "editor/sidecar/diagnostic_sink.hpp"
#include "editor/sidecar/sidecar_handshake.hpp"
#include "platform/child_process.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::editor::sidecar {

// Made by spawn_sidecar_process. Its child's output pipes belong to the reader threads; it keeps
// the write end of the child's standard input open for the sidecar's whole life, because closing
// it is how the sidecar is told to exit. Ending the handle stops the child first
// (stop_sidecar_child), which may take about 1.5 s for a sidecar that does not listen.
//
// Move-only; one thread at a time.
class SidecarProcess {
 public:
  SidecarProcess(platform::ChildProcess child, platform::UniqueFd stdin_pipe, std::string secret,
                 SidecarHandshake handshake, DiagnosticSink diagnostics);
  ~SidecarProcess();
  SidecarProcess(SidecarProcess&&) noexcept = default;
  SidecarProcess& operator=(SidecarProcess&& other) noexcept;
  SidecarProcess(const SidecarProcess&) = delete;
  SidecarProcess& operator=(const SidecarProcess&) = delete;

  // The per-launch secret (64 hexadecimal characters). Never log it or put it in an error text.
  const std::string& secret() const { return secret_; }
  const SidecarHandshake& handshake() const { return handshake_; }
  platform::ChildProcess& child() { return child_; }

 private:
  friend void stop_sidecar_child(SidecarProcess& process);

  platform::ChildProcess child_;
  platform::UniqueFd stdin_;
  std::string secret_;
  SidecarHandshake handshake_;
  DiagnosticSink diagnostics_;
};

// Closes the sidecar's standard input (its signal to exit; nothing when already closed), waits up
// to 500 ms for it to exit, then kills it if it has not and waits up to 1 s. When it cannot be seen
// to exit, "kelvor sidecar cleanup timed out during shutdown\n" goes to the diagnostics. A sidecar
// that exits within about 500 ms of losing its input is never killed.
void stop_sidecar_child(SidecarProcess& process);

}  // namespace wendle::editor::sidecar
