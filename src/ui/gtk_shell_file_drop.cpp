// Files dropped on GtkShell's web view: their local paths go to the file drop hook once per drop,
// while WebKit goes on handling the drag for the page.
#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/gtk_shell_impl.hpp"
#include "ui/guarded_callback.hpp"

namespace wendle::ui {

// Follows a drag through three GTK signals, naming it to `drops` by its context's address, which
// is used here as a key and not dereferenced. Either the data or the drop handler delivers,
// whichever is handed paths by the tracker.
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
      // Null when the selection holds no URIs, as with dragged text; the tracker is then not told
      // of the data.
      if (!uris) return;
      std::vector<std::string> list;
      // The array ends with a null entry; its strings are copied so that it can be freed before
      // the list is used.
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
    // FALSE even when the guarded body failed, so WebKit still gets the drop.
    return FALSE;
  };
  // The handlers hold a bare `this`; `release()` clears `signals` before it destroys the window.
  signals.emplace_back(view.get(), "drag-motion", G_CALLBACK(on_drag_motion), this);
  signals.emplace_back(view.get(), "drag-data-received", G_CALLBACK(on_drag_data), this);
  signals.emplace_back(view.get(), "drag-drop", G_CALLBACK(on_drag_drop), this);
}

// Does nothing without a hook. An exception from the hook ends in the calling handler's `guarded`.
void GtkShell::Impl::deliver_drop(FileDropTracker::Paths paths) {
  if (hooks.file_drop) hooks.file_drop(std::move(paths));
}

}  // namespace wendle::ui
