// The inside of GtkShell, shared by the files that each hold one of its concerns: the window and
// its close question, the web view and its data folders, the page and its restarts, the file
// drop, the launch picture, the calls the page routes, the file dialogs and the run loop.
//
// Threads: as GtkShell; members marked main thread are touched there only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/dispatch/invocation.hpp"
#include "app/shell/shell_port.hpp"
#include "ui/app_context.hpp"
#include "ui/byte_tickets.hpp"
#include "ui/command_bridge.hpp"
#include "ui/dialog_runner.hpp"
#include "ui/file_drop_tracker.hpp"
#include "ui/gobject_ptr.hpp"
#include "ui/gtk_shell.hpp"
#include "ui/launch_picture_view.hpp"
#include "ui/main_queue.hpp"
#include "ui/page_lost_dialog.hpp"
#include "ui/page_restart_budget.hpp"
#include "ui/shell_hooks.hpp"

namespace wendle::ui {

// The page's process may end (a crash, a kill for memory) and the page is loaded anew; a page
// that ends more often than this is given up.
constexpr std::size_t kPageRestartLimit = 3;
constexpr auto kPageRestartWindow = std::chrono::minutes(5);

struct GtkShell::Impl {
  AppContext context{};
  ShellHooks hooks;
  ShellOptions options;
  bool built = false;
  std::thread::id main_thread;
  MainQueue queue;
  std::atomic<bool> window_alive{false};
  std::atomic<bool> ended{false};
  std::optional<std::string> stop_text;
  bool released = false;
  PageRestartBudget page_restarts{kPageRestartLimit, kPageRestartWindow};

  // Main thread only. Declared in build order; released in reverse.
  GObjectPtr<WebKitWebContext> web_context;
  std::shared_ptr<ByteTickets> tickets = std::make_shared<ByteTickets>();
  GObjectPtr<GtkWindow> window;
  GtkOverlay* overlay = nullptr;  // the window's child, holding the view and the launch picture
  GObjectPtr<WebKitWebView> view;
  std::unique_ptr<DialogRunner> dialogs;
  std::unique_ptr<CommandBridge> bridge;
  std::unique_ptr<PageLostDialog> page_lost;
  FileDropTracker drops;
  std::vector<SignalConnection> signals;
  std::vector<SignalConnection> automation_signals;  // the web context's and each session's
  std::vector<guint> sources;                        // loop sources to remove when the loop ends
  // The user's close of the window asks the page first; an exit request closes it unasked.
  bool close_confirmed = false;
  bool close_question_open = false;
  GObjectPtr<GCancellable> close_question;  // cancelled when the loop's objects are released

  // The launch file's page 1 until the front end has drawn its own: wanted until it is shown and
  // gone, or given up (the user acted, the page went, another file came). The view's size and
  // its screen's scale are kept for the workers that ask at what scale to draw it.
  std::atomic<bool> launch_picture_wanted{true};
  std::atomic<int> view_width{0};
  std::atomic<int> view_height{0};
  std::atomic<int> device_scale{1};
  std::unique_ptr<LaunchPictureView> launch_picture;  // main thread
  guint launch_picture_limit = 0;                     // the loop source that ends it late
  // Whether the view's page has begun to load: before, the view shows nothing but its background.
  bool view_load_started = false;  // main thread

  bool on_main_thread() const { return built && std::this_thread::get_id() == main_thread; }

  void create_window();
  void make_window(const WindowConfig& config);
  // The web context on the website data folder `data`, or kept in memory when there is none.
  void make_web_context(const std::optional<std::filesystem::path>& data);
  GObjectPtr<WebKitUserContentManager> make_view();
  void connect_window_signals();
  void connect_page_signals();
  void connect_drop_signals();
  void connect_launch_picture_signals();
  std::optional<double> launch_picture_scale() const;
  void show_launch_picture(const app::LaunchPicture& picture);
  void end_launch_picture();
  // Ends the launch picture unless the page view lies where the picture assumed, as the page
  // reports it with kLaunchPictureLayoutCommand.
  void check_launch_picture_layout(const base::InvokePayload& payload);
  void load_start_page();
  void page_ended();
  void allow_automation();
  void ready();
  // Lets go of the window and everything the loop served; idempotent.
  void release();
  void route(app::Invocation call);
  void apply(app::WindowRequest request);
  void deliver_drop(FileDropTracker::Paths paths);
  void request_exit();
  // Whether the page takes the user's close over; asks it, and closes the window later if it
  // does not. A close while the page has not answered yet is the user insisting: it closes.
  bool page_takes_close();
};

}  // namespace wendle::ui
