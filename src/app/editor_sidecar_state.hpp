// The managed state that owns the sidecar process, its connected client and the per-session
// tables. Its fields arrive with the sidecar manager; the shell registers it empty (no sidecar
// and no client), with only the shutting-down flag.
#pragma once

#include "app/shutdown_flag.hpp"

namespace wendle::app {

struct EditorSidecarState {
  EditorSidecarState() = default;
  EditorSidecarState(const EditorSidecarState&) = delete;
  EditorSidecarState& operator=(const EditorSidecarState&) = delete;

  // Set when the program begins to end, never cleared. While it is set no sidecar starts and the
  // system font import ends (killing its child).
  ShutdownFlag shutting_down;
};

}  // namespace wendle::app
