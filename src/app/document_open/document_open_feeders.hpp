// The ways documents reach the open queue from outside the user interface: the launch arguments,
// a second launch of the program, and files dropped on the window. Paths from these sources are
// outside input: they are only ever resolved, checked and opened for reading.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace wendle::app {

class Application;

// The paths to open from a launch's arguments: the first (the program) is skipped, arguments that
// begin with "-" are dropped (an empty one stays), absolute paths are kept and relative ones are
// joined onto `base`, which may be empty.
std::vector<std::filesystem::path> collect_launch_paths(std::span<const std::string> arguments,
                                                        const std::filesystem::path& base);

// Starts a worker job that queues the paths in order, keeps the code of the last failure as the
// inbox notice, and then emits "document-open-changed", also for an empty list. Returns at once.
void enqueue_document_paths(Application& app, std::vector<std::filesystem::path> paths);

// The launch's own documents: queued as enqueue_document_paths queues them, and then, in the same
// job, opened in the sidecar ahead of their tabs (open_queued_document_ahead). They are known to be
// wanted from the program's first instant, so the engine's start and the document's reading run
// while the window's page loads rather than after it asks. A launch of one file then has the
// engine draw its page 1 for the shell to show (show_launch_picture); any other launch ends the
// shell's picture.
void enqueue_launch_paths(Application& app, std::vector<std::filesystem::path> paths);

// Starts the engine on a worker when the launch names files, while the window is still being
// made: the launch files' opens ahead (enqueue_launch_paths, once the window is up) then find it
// running. Nothing is given to the engine here. Returns at once.
void start_engine_for_launch(Application& app);

// A second launch handed over its arguments and working directory: queue its paths and bring the
// main window forward. Called on the shell's thread; never waits for the queue.
void on_second_instance(Application& app, std::span<const std::string> arguments,
                        const std::string& working_directory);

// Files dropped on the window: those named ".pdf" (any ASCII case) are queued in drop order,
// others are ignored without a notice. The shell calls this for drops only.
void on_file_drop(Application& app, std::span<const std::filesystem::path> dropped);

// Shows, unminimizes and focuses the main window, ignoring refusals; nothing without a window.
void focus_main_window(Application& app);

}  // namespace wendle::app
