// Starting the sidecar: command line, environment, secret, reader threads, handshake.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "editor/calls/in_flight_work.hpp"
#include "editor/sidecar/diagnostic_sink.hpp"
#include "editor/sidecar/sidecar_error_output.hpp"
#include "editor/sidecar/sidecar_process.hpp"

namespace wendle::editor::sidecar {

// What a start may vary. The defaults are the program's; tests shorten the wait and capture the
// diagnostics.
struct SidecarStartOptions {
  std::chrono::milliseconds handshake_timeout{30000};
  // Where the fixed start and stop texts and echoed agent trace lines go.
  DiagnosticSink diagnostics = standard_error_sink();
  // Asked at every line of the sidecar's standard error.
  std::function<bool()> trace_enabled = agent_trace_enabled;
  // Added to the sidecar's environment after the two folder variables.
  std::vector<std::pair<std::string, std::string>> extra_environment;
  // Where the wait for the handshake registers, so that the end of the program ends it with
  // "sidecar_closed"; none: only the timeout ends it.
  std::shared_ptr<calls::InFlightWork> in_flight;
};

// Runs the executable with "--host" "127.0.0.1" "--port" "0", this program's environment plus
// `KELVOR_APP_FONT_DIR` and `KELVOR_APP_IMAGE_DIR`, its own folder as working folder and all three
// standard streams piped; writes a fresh secret; waits for the handshake line, then parses and
// checks it. Every failure after the child was created kills it again (waiting up to 1 s) and
// returns the error code text of the failure; "sidecar_closed" when the start was cut short or
// the program was already ending. Blocks for up to the handshake timeout plus about
// 2 s; never call it on a thread that serves other work.
[[nodiscard]] base::Result<SidecarProcess> spawn_sidecar_process(
    const std::filesystem::path& executable, const std::filesystem::path& font_dir,
    const std::filesystem::path& image_dir, SidecarStartOptions options = {});

}  // namespace wendle::editor::sidecar
