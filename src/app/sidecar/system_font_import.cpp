#include "app/sidecar/system_font_import.hpp"

#include <filesystem>
#include <system_error>

#include "app/application.hpp"
#include "app/sidecar/library_folders.hpp"
#include "editor/sidecar/locate_sidecar_binary.hpp"
#include "platform/spawn_process.hpp"

namespace wendle::app {
namespace {

constexpr std::chrono::seconds kKillWait{1};

platform::SpawnRequest import_request(const std::filesystem::path& executable,
                                      const std::filesystem::path& font_dir) {
  platform::SpawnRequest request;
  request.program = executable;
  request.arguments = {std::string(kImportSystemChineseFontsArgument)};
  request.extra_environment = {{"KELVOR_APP_FONT_DIR", font_dir.string()}};
  if (executable.has_parent_path()) request.working_directory = executable.parent_path();
  request.stdin_mode = platform::StdioMode::null;
  request.stdout_mode = platform::StdioMode::null;
  request.stderr_mode = platform::StdioMode::null;
  // A background chore: it must not compete with the window or the sidecar server for the CPU.
  request.below_normal_priority = true;
  return request;
}

}  // namespace

void import_system_cjk_fonts(Application& app, FontImportTiming timing) {
  const auto& shutting_down = app.states().editor_sidecar.shutting_down;
  if (shutting_down.wait_for(timing.start_delay)) return;

  auto font_dir = editor_font_library_dir(app);
  if (!font_dir) return;
  std::error_code error;
  if (std::filesystem::is_regular_file(*font_dir / kSystemChineseFontsMarker, error)) return;
  auto executable = editor::sidecar::locate_sidecar_binary();
  if (!executable) return;

  auto spawned = platform::spawn_process(import_request(*executable, *font_dir));
  if (!spawned) return;
  platform::ChildProcess& child = spawned->child;
  const auto kill_child = [&child] {
    (void)child.kill_and_wait_until(platform::ChildProcess::Clock::now() + kKillWait);
  };
  while (true) {
    if (shutting_down.is_set()) {
      kill_child();
      return;
    }
    auto exited = child.try_wait();
    if (!exited) {
      kill_child();
      return;
    }
    if (*exited) {
      // Also after a failed import: the front end only ever re-reads the list.
      (void)app.shell().emit(kEditorFontLibraryChanged, nullptr);
      return;
    }
    (void)shutting_down.wait_for(timing.poll_interval);
  }
}

void start_system_font_import(Application& app, FontImportTiming timing) {
  // Only when no thread at all can be had is the job refused; the import is then skipped, since
  // running it here would block the caller (the setup hook, on the main thread).
  (void)app.workers().submit([&app, timing] { import_system_cjk_fonts(app, timing); });
}

}  // namespace wendle::app
