// The desktop shell on GTK 3 and WebKitGTK: one window with a web view that shows the embedded
// front end, the command bridge, events to the page, native file dialogs, file drops, the page
// loaded anew when its process ends, and the run loop with its exit request and exit. The only
// implementation of app::ShellPort. This header includes nothing of GTK.
//
// Threads: the object is made, built, run and destroyed on the main thread; the ShellPort
// operations say where they may be called.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "app/shell/shell_port.hpp"
#include "base/result.hpp"
#include "ui/app_context.hpp"
#include "ui/shell_hooks.hpp"

namespace wendle::ui {

class GtkShell final : public app::ShellPort {
 public:
  // Touches nothing of GTK yet, so that the application core can be built against it first.
  GtkShell();
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Initialises GTK and the web context and registers the app scheme. Once. The error is the
  // toolkit's description.
  [[nodiscard]] base::Result<> build(AppContext context, ShellHooks hooks,
                                     ShellOptions options = {});

  // Runs the loop. When it is first ready the window is created and the setup hook runs; the
  // loop ends when the window has closed. Returns the stop text ("Failed to setup app: ...") when
  // the setup hook failed; the loop then ends at once.
  [[nodiscard]] base::Result<> run();

  // Closes the window the way the user does, exit request first, after closing any open dialog
  // (whose caller hears "failed"); ends the loop when there is no window. Main thread.
  void request_exit();

  bool has_window(std::string_view label) override;
  [[nodiscard]] base::Result<> request_window(std::string_view label,
                                              app::WindowRequest request) override;
  [[nodiscard]] base::Result<> emit(std::string_view event,
                                    const base::JsonValue& payload) override;
  app::FileDialogResult run_file_dialog(const app::FileDialogRequest& request) override;
  [[nodiscard]] base::Result<std::filesystem::path> app_data_dir() override;
  [[nodiscard]] base::Result<std::filesystem::path> app_local_data_dir() override;
  void run_on_main(std::move_only_function<void()> work) override;
  std::optional<double> launch_picture_scale() override;
  void show_launch_picture(app::LaunchPicture picture) override;
  void end_launch_picture() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wendle::ui
