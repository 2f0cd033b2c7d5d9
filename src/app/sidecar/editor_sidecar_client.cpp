/*
 * Binds the sidecar manager's start settings to this application and hands them, with the managed
 * sidecar state, to the manager's own ensure call. The setup is built anew for each call, while
 * what lasts between calls stays in EditorSidecarState. Its callbacks hold references to the
 * application and that state, so both must outlive every copy of the setup.
 */
#include "app/sidecar/editor_sidecar_client.hpp"

#include <memory>

#include "app/application.hpp"
#include "app/sidecar/library_folders.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "editor/sidecar/ensure_sidecar_client.hpp"
#include "editor/sidecar/locate_sidecar_binary.hpp"
#include "editor/sidecar/task_event_repeats.hpp"

namespace wendle::app {

editor::sidecar::SidecarStartSetup sidecar_start_setup(Application& app) {
  auto& state = app.states().get<EditorSidecarState>();
  editor::sidecar::SidecarStartSetup setup;
  // Nothing is located or created on disk here: the binary and both folders are looked up whenever
  // these callbacks run.
  setup.locate_binary = [] { return editor::sidecar::locate_sidecar_binary(); };
  setup.font_dir = [&app] { return editor_font_library_dir(app); };
  setup.image_dir = [&app] { return editor_image_library_dir(app); };
  // Task events reach the front end, each (task, sequence) once; an emit that fails is dropped,
  // as every event is.
  setup.task_event_sink = editor::sidecar::without_repeated_task_events(
      std::make_shared<const std::function<void(const base::JsonValue&)>>(
          [&app](const base::JsonValue& payload) {
            (void)app.shell().emit(kSidecarTaskEvent, payload);
          }));
  setup.exited_sidecar_removed = [&app] {
    (void)app.shell().emit(kSidecarInstanceChangedEvent, base::JsonValue{});
  };
  // Reads the live flag at each call, so a shutdown that begins after the setup was built is still
  // seen.
  setup.shutting_down = [&state] { return state.shutting_down.is_set(); };
  setup.blocking_pool = &app.workers();
  return setup;
}

base::Result<editor::sidecar::SidecarClient> ensure_sidecar_client(Application& app) {
  return editor::sidecar::ensure_sidecar_client(app.states().get<EditorSidecarState>(),
                                                sidecar_start_setup(app));
}

}  // namespace wendle::app
