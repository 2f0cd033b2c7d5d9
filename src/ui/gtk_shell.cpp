#include "ui/gtk_shell.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <malloc.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "app/dispatch/dispatch_command.hpp"
#include "app/startup/start_up_failure.hpp"
#include "base/echo_clip.hpp"
#include "base/latch.hpp"
#include "platform/app_data_dir.hpp"
#include "ui/app_origin.hpp"
#include "ui/asset_scheme.hpp"
#include "ui/bridge_messages.hpp"
#include "ui/byte_tickets.hpp"
#include "ui/command_bridge.hpp"
#include "ui/dialog_calls.hpp"
#include "ui/dialog_runner.hpp"
#include "ui/file_drop_tracker.hpp"
#include "ui/first_page_place.hpp"
#include "ui/gobject_ptr.hpp"
#include "ui/guarded_callback.hpp"
#include "ui/launch_picture_view.hpp"
#include "ui/main_queue.hpp"
#include "ui/page_lost_dialog.hpp"
#include "ui/page_restart_budget.hpp"
#include "ui/render_policy.hpp"
#include "ui/ui_errors.hpp"
#include "ui/window_fit.hpp"

namespace wendle::ui {
namespace {

std::string window_not_found_text(std::string_view label) {
  std::string text = "window ";
  text += label;
  text += " not found";
  return text;
}

std::string not_allowed_text(std::string_view command, std::string_view label) {
  std::string text = base::clip_echo(command);
  text += " not allowed on window ";
  text += label;
  return text;
}

// The page's process may end (a crash, a kill for memory) and the page is loaded anew; a page
// that ends more often than this is given up.
constexpr std::size_t kPageRestartLimit = 3;
constexpr auto kPageRestartWindow = std::chrono::minutes(5);

// The page draws its first page well within this; one that has not by then has failed to, and
// what it shows instead must not stay hidden under the launch picture.
constexpr guint kLaunchPictureLimitMs = 10'000;

// The work area of the screen the window opens on (the primary monitor, else the first), or none
// when the display names no monitor.
std::optional<WindowSize> screen_work_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  return WindowSize{.width = area.width, .height = area.height};
}

// A worker's wait for a dialog that runs on the main thread.
using DialogWait = base::Latch<app::FileDialogResult>;

// Answers the waiting worker once; if it is dropped unanswered (the loop ended before the dialog
// could run, or the dialog was closed by the shell), the worker hears "failed".
class DialogCompletion {
 public:
  explicit DialogCompletion(std::shared_ptr<DialogWait> wait) : wait_(std::move(wait)) {}
  DialogCompletion(DialogCompletion&& other) noexcept : wait_(std::move(other.wait_)) {}
  DialogCompletion& operator=(DialogCompletion&&) = delete;
  ~DialogCompletion() {
    if (wait_) wait_->set(app::FileDialogResult{app::FileDialogResult::Status::failed, {}});
  }
  void operator()(app::FileDialogResult result) {
    if (auto wait = std::move(wait_)) wait->set(std::move(result));
  }

 private:
  std::shared_ptr<DialogWait> wait_;
};

// The page view's top-left corner the page reports with kLaunchPictureLayoutCommand; none when
// the payload is not two finite numbers.
std::optional<std::pair<double, double>> reported_page_view(const base::InvokePayload& payload) {
  const auto* body = std::get_if<base::JsonValue>(&payload.body);
  if (!body || !body->is_object()) return std::nullopt;
  const auto number = [&](const char* name) -> std::optional<double> {
    const auto found = body->find(name);
    if (found == body->end() || !found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
  };
  const auto left = number("left");
  const auto top = number("top");
  if (!left || !top) return std::nullopt;
  return std::pair{*left, *top};
}

}  // namespace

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
  GObjectPtr<WebKitUserContentManager> make_view();
  void connect_window_signals();
  void connect_page_signals();
  void connect_drop_signals();
  void connect_launch_picture_signals();
  std::optional<double> launch_picture_scale() const;
  void show_launch_picture(const app::LaunchPicture& picture);
  void end_launch_picture();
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

void GtkShell::Impl::create_window() {
  make_window(context.main_window);
  auto content = make_view();
  dialogs = std::make_unique<DialogRunner>(window.get());
  bridge =
      std::make_unique<CommandBridge>(view.get(), content.get(), queue, tickets,
                                      [this](app::Invocation call) { route(std::move(call)); });
  connect_window_signals();
  connect_page_signals();
  connect_drop_signals();
  connect_launch_picture_signals();
  window_alive = true;
  gtk_widget_show_all(GTK_WIDGET(window.get()));
  load_start_page();
}

void GtkShell::Impl::make_window(const WindowConfig& config) {
  window = GObjectPtr<GtkWindow>::hold(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  gtk_window_set_title(window.get(), std::string(config.title).c_str());
  const auto area = screen_work_area();
  const WindowSize size = area ? fit_window_size(config, *area)
                               : WindowSize{.width = config.width, .height = config.height};
  gtk_window_set_default_size(window.get(), size.width, size.height);
  // Until the view is first allocated, it is as large as the window it fills.
  view_width = size.width;
  view_height = size.height;
  GdkGeometry limits{};
  limits.min_width = config.min_width;
  limits.min_height = config.min_height;
  gtk_window_set_geometry_hints(window.get(), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window.get(), config.resizable);
  gtk_window_set_decorated(window.get(), config.decorations);
  gtk_window_set_position(window.get(), GTK_WIN_POS_CENTER);
}

// The web view in the window, on the shell's web context; returns its content manager, where
// the command bridge registers.
GObjectPtr<WebKitUserContentManager> GtkShell::Impl::make_view() {
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  view = GObjectPtr<WebKitWebView>::hold(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", web_context.get(), "user-content-manager", content.get(),
      "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr)));
  apply_render_policy(view.get());
  if (options.automation) {
    // A driven run writes the page's console (its errors, uncaught exceptions and refused
    // content-security loads among them) to the program's output, so that whoever drives it can
    // check that the page ran clean. WebKit writes them to standard error, whatever the name.
    g_object_set(webkit_web_view_get_settings(view.get()),
                 "enable-write-console-messages-to-stdout", TRUE, nullptr);
  }
  overlay = GTK_OVERLAY(gtk_overlay_new());
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view.get()));
  gtk_container_add(GTK_CONTAINER(window.get()), GTK_WIDGET(overlay));
  return content;
}

void GtkShell::Impl::connect_window_signals() {
  auto on_delete = +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
    if (guarded<bool>("close request", false,
                      [&] { return static_cast<Impl*>(self)->page_takes_close(); }))
      return TRUE;  // the window stays until the page closes it
    guarded("exit request", [&] {
      auto& hooks = static_cast<Impl*>(self)->hooks;
      if (hooks.exit_requested) hooks.exit_requested();
    });
    return FALSE;  // the window closes
  };
  auto on_destroy = +[](GtkWidget*, gpointer self) {
    static_cast<Impl*>(self)->window_alive = false;
    gtk_main_quit();
  };
  signals.emplace_back(window.get(), "delete-event", G_CALLBACK(on_delete), this);
  signals.emplace_back(window.get(), "destroy", G_CALLBACK(on_destroy), this);
  // The page closes the view (window.close(), once the user has settled the unsaved work), and
  // so does a WebDriver session that ends: the program ends as when the user closes the window.
  auto on_close = +[](WebKitWebView*, gpointer self) {
    guarded("window close", [&] { static_cast<Impl*>(self)->request_exit(); });
  };
  signals.emplace_back(view.get(), "close", G_CALLBACK(on_close), this);
}

void GtkShell::Impl::connect_page_signals() {
  // Navigation stays on the app's own pages; nothing opens new windows.
  auto on_decide_policy = +[](WebKitWebView*, WebKitPolicyDecision* decision,
                              WebKitPolicyDecisionType type, gpointer) -> gboolean {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !uri || !is_app_url(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  };
  auto on_load_changed = +[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_STARTED) static_cast<Impl*>(self)->view_load_started = true;
    // Byte answers belong to the page that asked for them.
    if (event == WEBKIT_LOAD_COMMITTED) static_cast<Impl*>(self)->tickets->clear();
  };
  auto on_process_ended = +[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    guarded("web process end", [&] { static_cast<Impl*>(self)->page_ended(); });
  };
  signals.emplace_back(view.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
  signals.emplace_back(view.get(), "load-changed", G_CALLBACK(on_load_changed), this);
  signals.emplace_back(view.get(), "web-process-terminated", G_CALLBACK(on_process_ended), this);
}

void GtkShell::Impl::connect_drop_signals() {
  auto on_drag_motion =
      +[](GtkWidget*, GdkDragContext* drag, gint, gint, guint, gpointer self) -> gboolean {
    static_cast<Impl*>(self)->drops.moved(reinterpret_cast<std::uintptr_t>(drag));
    return FALSE;  // WebKit goes on handling the drag
  };
  auto on_drag_data = +[](GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data,
                          guint, guint, gpointer self) {
    guarded("file drop data", [&] {
      gchar** uris = gtk_selection_data_get_uris(data);
      if (!uris) return;
      std::vector<std::string> list;
      for (gchar** uri = uris; *uri; ++uri) list.emplace_back(*uri);
      g_strfreev(uris);
      auto* impl = static_cast<Impl*>(self);
      if (auto paths = impl->drops.data_received(reinterpret_cast<std::uintptr_t>(drag),
                                                 local_paths_from_uris(list))) {
        impl->deliver_drop(std::move(*paths));
      }
    });
  };
  auto on_drag_drop =
      +[](GtkWidget*, GdkDragContext* drag, gint, gint, guint, gpointer self) -> gboolean {
    guarded("file drop", [&] {
      auto* impl = static_cast<Impl*>(self);
      if (auto paths = impl->drops.dropped(reinterpret_cast<std::uintptr_t>(drag)))
        impl->deliver_drop(std::move(*paths));
    });
    return FALSE;
  };
  signals.emplace_back(view.get(), "drag-motion", G_CALLBACK(on_drag_motion), this);
  signals.emplace_back(view.get(), "drag-data-received", G_CALLBACK(on_drag_data), this);
  signals.emplace_back(view.get(), "drag-drop", G_CALLBACK(on_drag_drop), this);
}

// The launch picture goes as soon as the user acts on the window (a click, the wheel, a key) or
// the view changes size: what is under the pointer, or where the page lies, is then the front
// end's. The events themselves go on to the view.
void GtkShell::Impl::connect_launch_picture_signals() {
  auto on_input = +[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
    guarded("launch picture input", [&] { static_cast<Impl*>(self)->end_launch_picture(); });
    return FALSE;
  };
  auto on_allocate = +[](GtkWidget* widget, GdkRectangle* allocation, gpointer self) {
    guarded("view allocation", [&] {
      auto* impl = static_cast<Impl*>(self);
      impl->view_width = allocation->width;
      impl->view_height = allocation->height;
      impl->device_scale = gtk_widget_get_scale_factor(widget);
      const WindowSize size{allocation->width, allocation->height};
      if (impl->launch_picture && impl->launch_picture->placed_for() != size)
        impl->end_launch_picture();
    });
  };
  signals.emplace_back(view.get(), "button-press-event", G_CALLBACK(on_input), this);
  signals.emplace_back(view.get(), "scroll-event", G_CALLBACK(on_input), this);
  signals.emplace_back(window.get(), "key-press-event", G_CALLBACK(on_input), this);
  signals.emplace_back(view.get(), "size-allocate", G_CALLBACK(on_allocate), this);
}

std::optional<double> GtkShell::Impl::launch_picture_scale() const {
  if (!launch_picture_wanted) return std::nullopt;
  const auto css_per_point =
      first_page_scale(WindowSize{view_width, view_height}, kCommonPageWidthPoints);
  if (!css_per_point) return std::nullopt;
  return *css_per_point * device_scale;
}

void GtkShell::Impl::show_launch_picture(const app::LaunchPicture& picture) {
  if (!launch_picture_wanted || !window_alive || launch_picture) return;
  const WindowSize size{gtk_widget_get_allocated_width(GTK_WIDGET(view.get())),
                        gtk_widget_get_allocated_height(GTK_WIDGET(view.get()))};
  launch_picture = LaunchPictureView::show(overlay, picture.layers, picture.pixels_per_point, size,
                                           gtk_widget_get_scale_factor(GTK_WIDGET(view.get())));
  // A picture that does not fit the page's place is not shown later either.
  if (!launch_picture) {
    launch_picture_wanted = false;
    return;
  }
  if (!view_load_started) {
    GdkRGBA blank{};
    webkit_web_view_get_background_color(view.get(), &blank);
    launch_picture->stand_in_for_blank_view(GTK_WIDGET(view.get()), blank);
  }
  launch_picture_limit = g_timeout_add(
      kLaunchPictureLimitMs,
      +[](gpointer self) -> gboolean {
        auto* impl = static_cast<Impl*>(self);
        impl->launch_picture_limit = 0;
        guarded("launch picture limit", [&] { impl->end_launch_picture(); });
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkShell::Impl::end_launch_picture() {
  launch_picture_wanted = false;
  if (launch_picture_limit != 0) g_source_remove(std::exchange(launch_picture_limit, 0));
  if (!launch_picture) return;
  launch_picture.reset();
  // The picture's pixels and the copies its bytes went through on the way (megabytes, freed in
  // no order) are handed back to the system rather than kept in the heap for the program's life.
  ::malloc_trim(0);
}

void GtkShell::Impl::load_start_page() {
  webkit_web_view_load_uri(view.get(), app_url(context.main_window.start_path).c_str());
}

// The page's process ended (it crashed, or was killed, for memory or by hand): the window shows
// nothing and none of that page's calls can be answered. The start page is loaded anew and pulls
// what the shell still holds for it (the open documents and their sessions); a page that keeps
// ending is given up, with a message, and the program then closes as when the user closes it.
void GtkShell::Impl::page_ended() {
  if (!window_alive) return;
  end_launch_picture();
  bridge->drop_page_calls();
  tickets->clear();
  // The file dialogs it asked for would answer nobody.
  dialogs->close_all();
  if (page_restarts.take(PageRestartBudget::Clock::now())) {
    // From the loop, once WebKit has finished telling of the end.
    queue.post([this] {
      if (window_alive) load_start_page();
    });
    return;
  }
  if (page_lost) return;
  page_lost = std::make_unique<PageLostDialog>(window.get(), [this] {
    queue.post([this] {
      page_lost.reset();
      request_exit();
    });
  });
}

// A WebDriver session drives the program's own window: every browsing context it asks for is
// that window's view (there is no other). Without a window yet the request fails.
void GtkShell::Impl::allow_automation() {
  webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
  auto on_started = +[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    auto on_create_web_view = +[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
      auto* impl = static_cast<Impl*>(self);
      return impl->window_alive ? impl->view.get() : nullptr;
    };
    guarded("automation session", [&] {
      auto* impl = static_cast<Impl*>(self);
      impl->automation_signals.emplace_back(session, "create-web-view",
                                            G_CALLBACK(on_create_web_view), self);
    });
  };
  automation_signals.emplace_back(web_context.get(), "automation-started", G_CALLBACK(on_started),
                                  this);
}

void GtkShell::Impl::ready() {
  create_window();
  if (hooks.setup) {
    auto done = guarded<base::Result<>>("setup hook", base::fail("the setup hook failed"),
                                        [&] { return hooks.setup(); });
    if (!done) {
      stop_text = app::setup_failure_text(done.error().code);
      gtk_main_quit();
      return;
    }
  }
  queue.open();
}

void GtkShell::Impl::release() {
  if (released) return;
  released = true;
  ended = true;
  if (close_question) g_cancellable_cancel(close_question.get());
  // Nothing posted from now on runs; workers waiting for a dialog hear "failed".
  queue.close();
  page_lost.reset();
  end_launch_picture();
  dialogs.reset();
  bridge.reset();
  signals.clear();
  automation_signals.clear();
  if (window_alive.exchange(false)) gtk_widget_destroy(GTK_WIDGET(window.get()));
  view.reset();
  window.reset();
  tickets->clear();
}

void GtkShell::Impl::route(app::Invocation call) {
  const std::string_view label = context.main_window.label;
  if (call.command == kLaunchPictureDoneCommand) {
    end_launch_picture();
    return call.responder.answer(app::CommandSuccess{app::json_null()});
  }
  if (call.command == kLaunchPictureLayoutCommand) {
    // A box that cannot be read is no proof of the layout the picture assumed either.
    const auto seen = reported_page_view(call.payload);
    if (!seen ||
        !page_view_as_assumed(WindowSize{view_width, view_height}, seen->first, seen->second))
      end_launch_picture();
    return call.responder.answer(app::CommandSuccess{app::json_null()});
  }
  if (auto permission = facility_permission(call.command)) {
    if (!context.allows(label, *permission)) {
      return call.responder.answer(base::fail(not_allowed_text(call.command, label)));
    }
    auto spec = dialog_spec_of_call(call.command, call.payload);
    if (!spec) return call.responder.answer(base::fail(std::move(spec.error())));
    DialogSpec shown = *spec;
    dialogs->show(std::move(shown),
                  [spec = std::move(*spec),
                   responder = std::move(call.responder)](app::FileDialogResult result) mutable {
                    responder.answer(dialog_call_answer(spec, result));
                  });
    return;
  }
  if (!context.allows(label, kAppCommandsPermission)) {
    return call.responder.answer(base::fail(not_allowed_text(call.command, label)));
  }
  if (!hooks.command) {
    return call.responder.answer(base::fail(app::command_not_found_text(call.command)));
  }
  hooks.command(std::move(call));
}

void GtkShell::Impl::apply(app::WindowRequest request) {
  if (!window_alive) return;
  GtkWindow* shown = window.get();
  switch (request) {
    case app::WindowRequest::show:
      gtk_widget_show(GTK_WIDGET(shown));
      break;
    case app::WindowRequest::unminimize:
      gtk_window_deiconify(shown);
      break;
    case app::WindowRequest::set_focus:
      gtk_window_present(shown);
      break;
    case app::WindowRequest::remove_decorations:
      gtk_window_set_decorated(shown, FALSE);
      break;
  }
}

bool GtkShell::Impl::page_takes_close() {
  if (close_confirmed || close_question_open || !window_alive) return false;
  close_question_open = true;
  close_question = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  auto on_answer = +[](GObject* source, GAsyncResult* result, gpointer self) {
    GError* raw_error = nullptr;
    const auto value = GObjectPtr<JSCValue>::adopt(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
    const GErrorPtr error(raw_error);
    const bool cancelled = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const bool taken =
        value && jsc_value_is_boolean(value.get()) && jsc_value_to_boolean(value.get());
    if (cancelled) return;  // the shell has let go of the window (and may be gone)
    guarded("close answer", [&] {
      auto* impl = static_cast<Impl*>(self);
      impl->close_question_open = false;
      // A page that cannot answer (its process ended, a script error) holds nothing back.
      if (!taken) impl->request_exit();
    });
  };
  webkit_web_view_evaluate_javascript(view.get(), kCloseRequestScript.data(),
                                      static_cast<gssize>(kCloseRequestScript.size()), nullptr,
                                      nullptr, close_question.get(), on_answer, this);
  return true;
}

void GtkShell::Impl::request_exit() {
  close_confirmed = true;
  // A modal dialog holds a grab under which GTK ignores the window's close; the dialogs end
  // first, answering "failed".
  page_lost.reset();
  if (dialogs) dialogs->close_all();
  if (window_alive) {
    gtk_window_close(window.get());
  } else if (gtk_main_level() > 0) {
    gtk_main_quit();
  }
}

void GtkShell::Impl::deliver_drop(FileDropTracker::Paths paths) {
  if (hooks.file_drop) hooks.file_drop(std::move(paths));
}

GtkShell::GtkShell() : impl_(std::make_unique<Impl>()) {}

GtkShell::~GtkShell() {
  if (impl_->built) impl_->release();
}

base::Result<> GtkShell::build(AppContext context, ShellHooks hooks, ShellOptions options) {
  Impl& impl = *impl_;
  if (impl.built) return base::fail(kShellBuiltText);
  apply_render_environment();
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return base::fail(std::string("cannot open display: ") + (display ? display : ""));
  }
  impl.context = context;
  impl.hooks = std::move(hooks);
  impl.options = options;
  impl.main_thread = std::this_thread::get_id();

  std::optional<std::filesystem::path> data;
  if (!options.ephemeral_storage) {
    if (auto folder = app_data_dir()) data = *folder / "webview";
  }
  if (data) {
    // The front end keeps its view settings and drafts in local storage, so website data lives
    // in the application's data folder.
    auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", (*data / "data").c_str(), "base-cache-directory",
        (*data / "cache").c_str(), nullptr));
    impl.web_context = GObjectPtr<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(manager.get()));
  } else {
    impl.web_context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
  }
  // The page is the program's own and never navigates: WebKit's page and resource caches would
  // only keep second copies of what the front end already holds (the PDF bytes it reads by
  // ticket among them).
  webkit_web_context_set_cache_model(impl.web_context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  install_asset_scheme(impl.web_context.get(), impl.context.assets, impl.tickets);
  if (options.automation) impl.allow_automation();
  impl.built = true;
  return {};
}

base::Result<> GtkShell::run() {
  Impl& impl = *impl_;
  if (!impl.built || impl.ended) return base::fail(kShellNotReadyText);
  impl.sources.push_back(g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer self) -> gboolean {
        auto* impl = static_cast<Impl*>(self);
        std::erase(impl->sources,
                   g_main_current_source() ? g_source_get_id(g_main_current_source()) : 0u);
        const bool ready = guarded<bool>("window creation", false, [&] {
          impl->ready();
          return true;
        });
        if (!ready && !impl->stop_text) {
          impl->stop_text = "Failed to setup app: the main window could not be created";
          gtk_main_quit();
        }
        return G_SOURCE_REMOVE;
      },
      &impl, nullptr));
  // A termination signal ends the program like closing the window, so the exit hooks run.
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    impl.sources.push_back(g_unix_signal_add(
        signal,
        +[](gpointer self) -> gboolean {
          guarded("termination signal", [&] { static_cast<GtkShell*>(self)->request_exit(); });
          return G_SOURCE_CONTINUE;
        },
        this));
  }
  gtk_main();
  for (guint source : impl.sources) g_source_remove(source);
  impl.sources.clear();
  if (impl.stop_text) {
    impl.release();
    return base::fail(*impl.stop_text);
  }
  if (impl.hooks.exited) guarded("exit hook", [&] { impl.hooks.exited(); });
  impl.release();
  return {};
}

void GtkShell::request_exit() { impl_->request_exit(); }

bool GtkShell::has_window(std::string_view label) {
  return label == impl_->context.main_window.label && impl_->window_alive;
}

base::Result<> GtkShell::request_window(std::string_view label, app::WindowRequest request) {
  Impl& impl = *impl_;
  if (label != impl.context.main_window.label) return base::fail(window_not_found_text(label));
  if (impl.on_main_thread()) {
    if (!impl.window_alive) return base::fail(window_not_found_text(label));
    impl.apply(request);
    return {};
  }
  impl.queue.post([&impl, request] { impl.apply(request); });
  return {};
}

base::Result<> GtkShell::emit(std::string_view event, const base::JsonValue& payload) {
  Impl& impl = *impl_;
  if (impl.ended) return base::fail(kWindowClosedText);
  impl.queue.post([&impl, script = event_script(event, payload)] {
    if (!impl.window_alive) return;
    webkit_web_view_evaluate_javascript(impl.view.get(), script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
  return {};
}

app::FileDialogResult GtkShell::run_file_dialog(const app::FileDialogRequest& request) {
  Impl& impl = *impl_;
  // The main thread runs the dialog, so it must never wait for one.
  if (impl.on_main_thread())
    return app::FileDialogResult{app::FileDialogResult::Status::failed, {}};
  auto wait = std::make_shared<DialogWait>();
  impl.queue.post(
      [&impl, spec = dialog_spec_of(request), completion = DialogCompletion(wait)]() mutable {
        if (!impl.window_alive || !impl.dialogs) return;  // `completion` answers "failed"
        impl.dialogs->show(std::move(spec), std::move(completion));
      });
  return wait->wait();
}

base::Result<std::filesystem::path> GtkShell::app_data_dir() {
  return platform::app_data_dir(platform::UserFolders::from_environment());
}

base::Result<std::filesystem::path> GtkShell::app_local_data_dir() {
  return platform::app_data_dir(platform::UserFolders::from_environment());
}

void GtkShell::run_on_main(std::move_only_function<void()> work) {
  impl_->queue.post(std::move(work));
}

std::optional<double> GtkShell::launch_picture_scale() { return impl_->launch_picture_scale(); }

void GtkShell::show_launch_picture(app::LaunchPicture picture) {
  Impl& impl = *impl_;
  if (!impl.launch_picture_wanted) return;
  impl.queue.post([&impl, picture = std::move(picture)] { impl.show_launch_picture(picture); });
}

void GtkShell::end_launch_picture() {
  Impl& impl = *impl_;
  impl.launch_picture_wanted = false;
  impl.queue.post([&impl] { impl.end_launch_picture(); });
}

}  // namespace wendle::ui
