// What the application core needs of the desktop shell, behind one neutral interface: windows by
// label, events to the front end, native file dialogs, the application's data folders and work
// for the main thread. The GTK adapter implements it; tests use a fake.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.hpp"
#include "base/result.hpp"

namespace wendle::app {

// The label of the one top-level window.
inline constexpr std::string_view kMainWindowLabel = "main";

enum class WindowRequest {
  show,
  unminimize,
  set_focus,
  remove_decorations,  // the front end draws its own title bar
};

struct FileDialogRequest {
  enum class Mode { open_one, open_many, save };
  Mode mode = Mode::open_one;
  // The dialog's single file-type filter.
  std::string filter_name;
  std::vector<std::string> extensions;  // without the dot
  std::string preset_file_name;         // save dialogs only; empty for none
  std::string start_folder;             // empty: the toolkit's choice
};

struct FileDialogResult {
  enum class Status {
    chosen,
    cancelled,
    failed,  // the dialog ended without an answer
  };
  Status status = Status::cancelled;
  std::vector<std::filesystem::path> paths;  // local files only, in the dialog's order
};

// Page 1 of the launch file as the engine drew it: the layers of its drag projection as PNG
// bytes, the rest of the page first and each group's above it, which stacked on white paper are
// the page; drawn at `pixels_per_point` device pixels for each point of the page.
struct LaunchPicture {
  std::vector<std::string> layers;
  double pixels_per_point = 0;
};

class ShellPort {
 public:
  virtual ~ShellPort() = default;

  // Whether a window with this label exists. Any thread.
  virtual bool has_window(std::string_view label) = 0;

  // Sends one request to the window; the error's code is the shell's text. Any thread (the shell
  // moves the work to the main thread itself).
  [[nodiscard]] virtual base::Result<> request_window(std::string_view label,
                                                      WindowRequest request) = 0;

  // Emits a named event with a JSON payload to every window. Any thread; the error's code is the
  // shell's text.
  [[nodiscard]] virtual base::Result<> emit(std::string_view event,
                                            const base::JsonValue& payload) = 0;

  // Shows a native file dialog and blocks until the user closes it. Worker threads only, never the
  // main thread, which runs the dialog.
  virtual FileDialogResult run_file_dialog(const FileDialogRequest& request) = 0;

  // The application's roaming and local data folders (the user's data folder joined with the
  // application identifier). Not created here. Any thread.
  [[nodiscard]] virtual base::Result<std::filesystem::path> app_data_dir() = 0;
  [[nodiscard]] virtual base::Result<std::filesystem::path> app_local_data_dir() = 0;

  // Queues work to run on the main thread and returns at once. Any thread.
  virtual void run_on_main(std::move_only_function<void()> work) = 0;

  // The launch file's page 1, shown by the shell where the front end will draw it until the front
  // end has drawn it itself. The device pixels a point at which the shell wants the picture drawn,
  // or none when it wants none (any more). Any thread. A shell that shows no picture wants none.
  virtual std::optional<double> launch_picture_scale() { return std::nullopt; }
  // Shows the picture, unless the shell wants none any more. Any thread.
  virtual void show_launch_picture(LaunchPicture picture) { (void)picture; }
  // Takes the picture away, or makes sure none is shown: the launch is no longer only the one
  // file the picture shows (another file came), or the picture cannot be had. Any thread.
  virtual void end_launch_picture() {}
};

}  // namespace wendle::app
