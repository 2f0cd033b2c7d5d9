#include "app/sidecar/shutdown_sidecar.hpp"

#include <memory>
#include <optional>

#include "app/application.hpp"
#include "app/sidecar/library_folders.hpp"
#include "app/states/editor_sidecar_state.hpp"
#include "editor/sidecar/stop_sidecar_and_clean_images.hpp"

namespace wendle::app {

void shutdown_sidecar(Application& app) {
  auto& state = app.states().get<EditorSidecarState>();
  state.shutting_down.set();
  state.instance_counter->fetch_add(1);
  // Workers blocked in sidecar calls end now rather than when their deadlines pass: the pool,
  // and with it the process, waits for them at the exit.
  state.in_flight_work->cancel_all();

  std::optional<editor::sidecar::RunningSidecar> running;
  {
    auto slot = state.process_slot.lock();
    // A poisoned slot is left alone: its value cannot be trusted to be stopped safely.
    if (!slot.poisoned && slot.guard->has_value()) {
      running = std::move(*slot.guard);
      slot.guard->reset();
    }
  }

  std::optional<std::filesystem::path> image_dir;
  if (auto folder = editor_image_library_dir(app)) image_dir = std::move(*folder);

  // Shared so that the job can be run here when the pool takes no more work.
  auto job = std::make_shared<std::move_only_function<void()>>(
      [running = std::move(running), image_dir = std::move(image_dir)]() mutable {
        std::optional<editor::sidecar::SidecarProcess> process;
        if (running) {
          running->client.reset();  // the connection goes before the child it talks to
          process = std::move(running->process);
        }
        editor::sidecar::stop_sidecar_and_clean_images(std::move(process), std::move(image_dir));
      });
  if (!app.workers().submit([job] { (*job)(); })) (*job)();
}

}  // namespace wendle::app
