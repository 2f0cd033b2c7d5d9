// The close of GtkShell's window: the user's close asks the page first, which may take it over
// (to settle unsaved work) and close the view itself; an exit request closes it unasked.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "ui/bridge_messages.hpp"
#include "ui/gtk_shell_impl.hpp"
#include "ui/guarded_callback.hpp"

namespace wendle::ui {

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

}  // namespace wendle::ui
