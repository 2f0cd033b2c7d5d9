// The managed state through which the whole shell reaches the sidecar: the running sidecar with
// its connected client, the instance counter, the start lock, the per-session tables (all kept by
// the sidecar manager) and the shutting-down flag. Built once at start-up; lives until the end.
#pragma once

#include "app/states/image_import_locks.hpp"
#include "app/states/shutdown_flag.hpp"
#include "editor/sidecar/sidecar_manager_state.hpp"

namespace wendle::app {

struct EditorSidecarState : editor::sidecar::SidecarManagerState {
  EditorSidecarState() = default;
  EditorSidecarState(const EditorSidecarState&) = delete;
  EditorSidecarState& operator=(const EditorSidecarState&) = delete;

  // Set when the program begins to end, never cleared. While it is set no sidecar starts and the
  // system font import ends (killing its child).
  ShutdownFlag shutting_down;
  // Imports of one image into the image library, one at a time.
  ImageImportLocks image_imports;
};

}  // namespace wendle::app
