// The opening benchmark's start-up peer: a bare WebKitGTK window of the workbench's size, drawing
// as the workbench does (the same render environment and policy), showing a trivial page: a block
// of the mark's colour, so that the screen watcher sees when it is painted. What all its processes
// take once it is shown is the least any web view window takes.
//   bare_window_peer
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "ui/render_policy.hpp"

namespace {

constexpr const char* kPage =
    "<!doctype html><html><body style=\"margin:0\">"
    "<div style=\"margin:96px;width:480px;height:192px;background:#ff00ff\"></div>"
    "</body></html>";

}  // namespace

int main(int argc, char** argv) {
  wendle::ui::apply_render_environment();
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // The workbench's window size (ui::AppContext's main window).
  gtk_window_set_default_size(GTK_WINDOW(window), 1360, 860);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  wendle::ui::apply_render_policy(view);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(view, kPage, nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
