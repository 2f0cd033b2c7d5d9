// The front end's periodic question whether the sidecar still answers as the one it talks to.
#pragma once

#include "commands/command_frame.hpp"

namespace wendle::app {
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// The sidecar's health answer (status "ok", protocol "2.0", the instance of the client's
// handshake) as `EditorSidecarHealth`. A sidecar whose child has died is removed (see
// remove_if_exited) and the health check fails with "sidecar_unavailable"; an answer that does not
// read is "sidecar_health_invalid: …", one of another sidecar, version or status
// "sidecar_health_identity_mismatch"; the codes of the sidecar client and router pass through.
[[nodiscard]] JsonResult editor_sidecar_health(Application& app, app::EditorSidecarState& state);

}  // namespace wendle::commands
