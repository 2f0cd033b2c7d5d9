// The file dialogs a worker asks GtkShell for: each runs on the main thread while the worker
// waits for its answer.
#include <memory>
#include <utility>

#include "base/latch.hpp"
#include "ui/dialog_calls.hpp"
#include "ui/gtk_shell_impl.hpp"

namespace wendle::ui {
namespace {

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

}  // namespace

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

}  // namespace wendle::ui
