// Native file dialogs (GtkFileChooserNative, which uses the desktop's portal where there is
// one). Shown without blocking the loop; each dialog's answer is delivered exactly once: the
// user's choice, a cancel, or "failed" when the dialog is closed by the shell (the loop ends).
// Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/shell_port.hpp"

typedef struct _GtkWindow GtkWindow;

namespace wendle::ui {

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; matched ignoring ASCII case
};

struct DialogSpec {
  app::FileDialogRequest::Mode mode = app::FileDialogRequest::Mode::open_one;
  std::string title;  // empty: the toolkit's own
  std::vector<DialogFilter> filters;
  std::string preset_file_name;        // save dialogs only; empty for none
  std::filesystem::path start_folder;  // empty: the toolkit's choice
  bool folder = false;                 // open dialogs only: a folder is chosen, not a file
};

// The dialog request of the application core as a dialog spec.
DialogSpec dialog_spec_of(const app::FileDialogRequest& request);

class DialogRunner {
 public:
  using Done = std::move_only_function<void(app::FileDialogResult)>;

  // Dialogs are kept above `parent`, which must outlive the runner.
  explicit DialogRunner(GtkWindow* parent);
  // Closes every open dialog, answering it "failed".
  ~DialogRunner();
  DialogRunner(const DialogRunner&) = delete;
  DialogRunner& operator=(const DialogRunner&) = delete;

  void show(DialogSpec spec, Done done);
  void close_all();

  struct Open;

 private:
  void finish(Open* open, app::FileDialogResult result, bool in_response);

  GtkWindow* parent_;
  std::list<std::unique_ptr<Open>> open_;
};

}  // namespace wendle::ui
