// Wendle's program entry: the single-instance guard first (a second launch hands its arguments
// over and ends with status 0 before it touches the display), then the managed states, the
// application context on its own thread, the GTK shell, and the event loop until the window
// closes. With --automation the window can be driven through WebDriver (WebKitWebDriver), for
// end-to-end tests.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/application.hpp"
#include "app/dispatch/dispatch_command.hpp"
#include "app/document_open/document_open_feeders.hpp"
#include "app/sidecar/shutdown_sidecar.hpp"
#include "app/startup/context_thread.hpp"
#include "app/startup/setup_app.hpp"
#include "app/startup/start_up_failure.hpp"
#include "commands/command_table.hpp"
#include "platform/private_tree.hpp"
#include "platform/prompt_memory_return.hpp"
#include "platform/single_instance.hpp"
#include "platform/spawn_process.hpp"
#include "ui/app_context.hpp"
#include "ui/gtk_shell.hpp"
#include "ui/launch_relay.hpp"

namespace {

std::string working_directory() {
  std::error_code error;
  auto directory = std::filesystem::current_path(error);
  return error ? std::string() : directory.string();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wendle;
  // Before any thread or process starts: they all keep these allocator settings.
  platform::return_freed_memory_promptly();
  // Before anything writes to a socket or a pipe (the hand-over to a running instance, the
  // sidecar's standard input): a peer that went away must fail the write, not end the program.
  platform::ignore_sigpipe();
  std::vector<std::string> arguments(argv, argv + argc);

  constexpr std::string_view kGuardUnavailable = "single-instance guard unavailable";
  auto claim = base::and_then(platform::single_instance_folder(ui::kApplicationIdentifier),
                              [&](const auto& folder) {
                                return platform::claim_single_instance(
                                    folder, platform::SecondLaunch{arguments, working_directory()});
                              });
  if (!claim) app::stop_program(app::failure_with_cause(kGuardUnavailable, claim.error().code));
  if (claim->handed_over()) return 0;

  ui::GtkShell shell;
  // Before anything writes there, and however an earlier run left it: what the program and its
  // web view keep for the user (drafts, libraries, telemetry) is the user's alone.
  if (auto data = shell.app_data_dir()) {
    constexpr std::string_view kDataFolderNotPrivate = "application data folder cannot be private";
    if (auto made = platform::make_private_tree(*data); !made)
      app::stop_program(app::failure_with_cause(kDataFolderNotPrivate, made.error().code));
  }
  auto created = app::Application::create(shell, arguments);
  if (!created) app::stop_program(created.error().code);
  app::Application& application = **created;

  // Hand-overs wait in the socket's backlog until now, and their work waits for the window.
  auto guard_started = claim->guard->start(ui::relay_launches(shell, application));
  if (!guard_started)
    app::stop_program(app::failure_with_cause(kGuardUnavailable, guard_started.error().code));

  app::start_engine_for_launch(application);

  auto context = app::build_on_context_thread<ui::AppContext>(
      [] { return ui::generate_app_context(ui::web_assets()); });

  ui::ShellHooks hooks;
  hooks.command = [&](app::Invocation call) {
    app::dispatch_command_once(application, &commands::find_command, std::move(call));
  };
  hooks.setup = [&] { return app::setup_app(application); };
  hooks.file_drop = [&](std::vector<std::filesystem::path> dropped) {
    app::on_file_drop(application, dropped);
  };
  // Both the request to exit and the exit stop the sidecar; the second finds nothing to stop.
  hooks.exit_requested = [&] { app::shutdown_sidecar(application); };
  hooks.exited = [&] { app::shutdown_sidecar(application); };
  const ui::ShellOptions options{.automation = std::ranges::find(arguments, "--automation") !=
                                               arguments.end()};
  if (auto built = shell.build(context, std::move(hooks), options); !built) {
    app::stop_program(app::failure_with_cause(app::kBuildFailedText, built.error().code));
  }
  if (auto ran = shell.run(); !ran) app::stop_program(ran.error().code);

  // In this order: no more hand-overs, then the states and their workers, then the shell.
  claim->guard->stop();
  created->reset();
  return 0;
}
