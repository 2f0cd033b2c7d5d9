// Clearing away a sidecar that has died, so that the next command starts a new one and the front
// end learns that every session of the old one is gone.
#pragma once

#include <optional>
#include <string_view>

#include "base/result.hpp"

namespace wendle::app {
class Application;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// When the state holds a sidecar whose child has exited (or cannot be asked), and with
// `instance_id` only when it is that instance, moves the instance counter on, takes the record out
// and emits "sidecar-instance-changed"; true then. Waits for the start lock, then the process slot
// ("sidecar_state_poisoned"), so that no start runs meanwhile. Never starts a sidecar. Worker
// threads only.
[[nodiscard]] base::Result<bool> remove_if_exited(
    app::Application& app, app::EditorSidecarState& state,
    std::optional<std::string_view> instance_id = std::nullopt);

}  // namespace wendle::commands
