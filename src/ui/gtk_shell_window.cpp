// GtkShell's window: made to fit the screen's work area, holding the web view, and the requests
// the application core makes of it.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "ui/gtk_shell_impl.hpp"
#include "ui/window_fit.hpp"

namespace wendle::ui {
namespace {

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

}  // namespace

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

}  // namespace wendle::ui
