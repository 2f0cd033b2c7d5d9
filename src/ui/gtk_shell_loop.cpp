// GtkShell's run loop: the window made when the loop is first ready, the setup hook, the
// termination signals, and what the loop served let go of when it ends.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include "app/startup/start_up_failure.hpp"
#include "ui/gtk_shell_impl.hpp"
#include "ui/guarded_callback.hpp"
#include "ui/ui_errors.hpp"

namespace wendle::ui {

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

}  // namespace wendle::ui
