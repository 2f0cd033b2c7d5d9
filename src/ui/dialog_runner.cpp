/*
 * Shows GTK file choosers without blocking and hands their outcome to the caller's callback.
 * show() builds a chooser from the spec and keeps a heap entry for it in open_; the entry's
 * address is both the signal's data and the key by which finish() finds it. The user's response
 * and close_all() both end in finish(), which takes the entry out of the list first, so a second
 * ending of the same dialog finds nothing and answers nobody.
 */
#include "ui/dialog_runner.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "ui/gobject_ptr.hpp"
#include "ui/guarded_callback.hpp"

namespace wendle::ui {

struct DialogRunner::Open {
  DialogRunner* runner = nullptr;
  GObjectPtr<GtkFileChooserNative> dialog;
  SignalConnection response;
  Done done;
};

namespace {

using Mode = app::FileDialogRequest::Mode;

// "pdf" -> "*.[pP][dD][fF]": GTK 3 matches patterns case-sensitively.
std::string case_blind_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      // Digits and signs stand as they are: "7z" gives "*.7[zZ]".
      pattern += c;
      continue;
    }
    // Setting bit 0x20 lowers an ASCII capital and leaves a small letter alone: 'P' (0x50) becomes
    // 'p' (0x70).
    const char lower = static_cast<char>(c | 0x20);
    pattern += '[';
    pattern += lower;
    pattern += static_cast<char>(lower - 'a' + 'A');
    pattern += ']';
  }
  return pattern;
}

std::vector<std::filesystem::path> chosen_paths(GtkFileChooser* chooser) {
  std::vector<std::filesystem::path> paths;
  GSList* files = gtk_file_chooser_get_files(chooser);
  for (GSList* item = files; item; item = item->next) {
    // Entries that are not local files (a remote location) are skipped.
    if (char* path = g_file_get_path(G_FILE(item->data))) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  // The list and a reference to each file in it are the caller's to release, skipped entries
  // included.
  g_slist_free_full(files, g_object_unref);
  return paths;
}

}  // namespace

DialogSpec dialog_spec_of(const app::FileDialogRequest& request) {
  DialogSpec spec;
  spec.mode = request.mode;
  spec.filters.push_back(DialogFilter{request.filter_name, request.extensions});
  spec.preset_file_name = request.preset_file_name;
  spec.start_folder = request.start_folder;
  return spec;
}

DialogRunner::DialogRunner(GtkWindow* parent) : parent_(parent) {}

DialogRunner::~DialogRunner() { close_all(); }

void DialogRunner::show(DialogSpec spec, Done done) {
  const bool save = spec.mode == Mode::save;
  auto open = std::make_unique<Open>();
  open->runner = this;
  open->done = std::move(done);
  open->dialog = GObjectPtr<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(spec.title.empty() ? nullptr : spec.title.c_str(), parent_,
                                  save          ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : spec.folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                : GTK_FILE_CHOOSER_ACTION_OPEN,
                                  nullptr, nullptr));
  auto* chooser = GTK_FILE_CHOOSER(open->dialog.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(open->dialog.get()), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, spec.mode == Mode::open_many);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const auto& filter : spec.filters) {
    GtkFileFilter* file_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(file_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      gtk_file_filter_add_pattern(file_filter, case_blind_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, file_filter);  // takes the floating reference
  }
  if (!spec.start_folder.empty())
    gtk_file_chooser_set_current_folder(chooser, spec.start_folder.c_str());
  if (save && !spec.preset_file_name.empty())
    gtk_file_chooser_set_current_name(chooser, spec.preset_file_name.c_str());

  auto on_response = +[](GtkNativeDialog* dialog, gint response, gpointer data) {
    guarded("file dialog response", [&] {
      auto* open = static_cast<Open*>(data);
      app::FileDialogResult result;
      // An accepted dialog with no local file among its choices still counts as chosen, with an
      // empty list.
      if (response == GTK_RESPONSE_ACCEPT) {
        result.status = app::FileDialogResult::Status::chosen;
        result.paths = chosen_paths(GTK_FILE_CHOOSER(dialog));
      } else {
        result.status = app::FileDialogResult::Status::cancelled;
      }
      // This frees the entry that `open` points to, so nothing after it may use `open`.
      open->runner->finish(open, std::move(result), /*in_response=*/true);
    });
  };
  open->response =
      SignalConnection(open->dialog.get(), "response", G_CALLBACK(on_response), open.get());
  Open* shown = open.get();
  // The entry has to be listed before the dialog shows, since finish() ignores one it cannot find.
  open_.push_back(std::move(open));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(shown->dialog.get()));
}

void DialogRunner::close_all() {
  // Each pass starts from the front again because a callback may change open_; a dialog opened by
  // such a callback is closed here too.
  while (!open_.empty()) {
    finish(open_.front().get(), app::FileDialogResult{app::FileDialogResult::Status::failed, {}},
           /*in_response=*/false);
  }
}

void DialogRunner::finish(Open* open, app::FileDialogResult result, bool in_response) {
  auto found = std::ranges::find_if(open_, [&](const auto& held) { return held.get() == open; });
  if (found == open_.end()) return;
  std::unique_ptr<Open> finished = std::move(*found);
  open_.erase(found);
  // Disconnected before the hide and the destroy below, so that neither can bring a response to
  // the freed entry.
  finished->response.disconnect();
  Done done = std::move(finished->done);
  GtkFileChooserNative* dialog = finished->dialog.get();
  // Keeps the dialog alive past the reset, which drops the entry's own references; `release` gives
  // this one back.
  g_object_ref(dialog);
  finished.reset();
  gtk_native_dialog_hide(GTK_NATIVE_DIALOG(dialog));
  auto release = +[](gpointer object) -> gboolean {
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(object));
    g_object_unref(object);
    return G_SOURCE_REMOVE;
  };
  // A dialog in the middle of emitting its response is released from the loop, not from inside
  // its own signal.
  if (in_response) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, release, dialog, nullptr);
  } else {
    release(dialog);
  }
  // Called last, with the entry gone and the dialog hidden, so the callback can open another
  // dialog.
  if (done) guarded("file dialog answer", [&] { done(std::move(result)); });
}

}  // namespace wendle::ui
