// The sidecar client as the application's commands reach it: the sidecar manager's start and
// connection, fed with this program's folders, pool, shutting-down flag and event emitter.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "editor/sidecar/ensure_sidecar_client.hpp"
#include "editor/sidecar/sidecar_client.hpp"

namespace wendle::app {

class Application;

inline constexpr std::string_view kSidecarTaskEvent = "sidecar-task";
// Emitted (payload null) when a sidecar whose child had died was cleared away: every session of
// it is gone, and the next command starts a new one.
inline constexpr std::string_view kSidecarInstanceChangedEvent = "sidecar-instance-changed";

// How this program starts its sidecar: its folders, pool, shutting-down flag and event emitter. For
// the sidecar manager's operations that ensure the client themselves.
[[nodiscard]] editor::sidecar::SidecarStartSetup sidecar_start_setup(Application& app);

// The client of the current sidecar, starting and connecting it on first need. Errors are the
// codes of editor::sidecar::ensure_sidecar_client. Blocks; worker threads only.
[[nodiscard]] base::Result<editor::sidecar::SidecarClient> ensure_sidecar_client(Application& app);

}  // namespace wendle::app
