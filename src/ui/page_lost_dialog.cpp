/*
 * Builds a modal GTK error message and turns its first response into one call of the stored
 * callback. The signal handler gets this object's raw address, so the object must stay in place
 * while the connection lasts.
 */
#include "ui/page_lost_dialog.hpp"

#include <gtk/gtk.h>

#include <utility>

#include "ui/guarded_callback.hpp"

namespace wendle::ui {

PageLostDialog::PageLostDialog(GtkWindow* parent, Closed closed) : closed_(std::move(closed)) {
  // The texts go in as arguments, never as the format.
  dialog_ = GObjectPtr<GtkWidget>::hold(gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_ERROR,
      GTK_BUTTONS_NONE, "%s", kPageLostTitle));
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog_.get()), "%s",
                                           kPageLostDetail);
  gtk_window_set_title(GTK_WINDOW(dialog_.get()), "Wendle");
  gtk_dialog_add_button(GTK_DIALOG(dialog_.get()), kPageLostButton, GTK_RESPONSE_CLOSE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_.get()), GTK_RESPONSE_CLOSE);

  auto on_response = +[](GtkDialog* dialog, gint, gpointer self) {
    guarded("page lost message", [&] {
      gtk_widget_hide(GTK_WIDGET(dialog));
      // Emptying `closed_` before the call means a second response finds nothing to run.
      if (auto closed = std::exchange(static_cast<PageLostDialog*>(self)->closed_, nullptr))
        closed();
    });
  };
  response_ = SignalConnection(dialog_.get(), "response", G_CALLBACK(on_response), this);
  gtk_widget_show_all(dialog_.get());
}

PageLostDialog::~PageLostDialog() {
  // Disconnected before the widget goes, so that no response can reach the handler during
  // destruction and run `closed_`.
  response_.disconnect();
  gtk_widget_destroy(dialog_.get());
}

}  // namespace wendle::ui
