// The managed state that owns the sidecar process, its connected client and the per-session
// tables. Its fields arrive with the sidecar manager; the shell registers it empty (no sidecar
// and no client).
#pragma once

namespace wendle::app {

struct EditorSidecarState {
  EditorSidecarState() = default;
  EditorSidecarState(const EditorSidecarState&) = delete;
  EditorSidecarState& operator=(const EditorSidecarState&) = delete;
};

}  // namespace wendle::app
