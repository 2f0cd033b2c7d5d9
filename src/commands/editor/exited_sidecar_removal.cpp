/*
 * Removes a sidecar that has exited from the state, and announces the change only when one was
 * removed.
 */
#include "commands/editor/exited_sidecar_removal.hpp"

#include <mutex>

#include "app/application.hpp"
#include "app/sidecar/editor_sidecar_client.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "editor/sidecar/ensure_sidecar_client.hpp"

namespace wendle::commands {

base::Result<bool> remove_if_exited(app::Application& app, app::EditorSidecarState& state,
                                    std::optional<std::string_view> instance_id) {
  // Held until the function returns, so anyone else who takes `start_lock` waits until the removal
  // and its event are both done.
  std::lock_guard start(state.start_lock);
  auto removed = editor::sidecar::remove_exited_sidecar(state, instance_id);
  if (!removed) return base::fail(std::move(removed.error()));
  // An emit that fails is dropped, as every event is.
  if (*removed) (void)app.shell().emit(app::kSidecarInstanceChangedEvent, base::JsonValue{});
  // False is not an error: nothing was removed and no event was sent.
  return *removed;
}

}  // namespace wendle::commands
