/*
 * Carries out the shell's public operations on the state held in Impl. build() comes first: it
 * starts GTK, stores the context, hooks and options, and makes the web context. Window requests
 * from other threads, events for the page and launch pictures are posted to impl.queue, so a
 * successful return there means the work was posted, not done.
 */
#include "ui/gtk_shell.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <thread>

#include "platform/app_data_dir.hpp"
#include "ui/bridge_messages.hpp"
#include "ui/gtk_shell_impl.hpp"
#include "ui/render_policy.hpp"
#include "ui/ui_errors.hpp"

namespace wendle::ui {
namespace {

std::string window_not_found_text(std::string_view label) {
  std::string text = "window ";
  text += label;
  text += " not found";
  return text;
}

}  // namespace

GtkShell::GtkShell() : impl_(std::make_unique<Impl>()) {}

GtkShell::~GtkShell() {
  if (impl_->built) impl_->release();
}

base::Result<> GtkShell::build(AppContext context, ShellHooks hooks, ShellOptions options) {
  Impl& impl = *impl_;
  if (impl.built) return base::fail(kShellBuiltText);
  apply_render_environment();
  // A missing display returns before anything is stored: `built` stays false, and a later build()
  // is not refused.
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
    // A failure to find the data folder does not fail the build; the web context then gets no
    // path, as with ephemeral storage.
    if (auto folder = app_data_dir()) data = *folder / "webview";
  }
  impl.make_web_context(data);
  impl.built = true;
  return {};
}

void GtkShell::request_exit() { impl_->request_exit(); }

bool GtkShell::has_window(std::string_view label) {
  return label == impl_->context.main_window.label && impl_->window_alive;
}

base::Result<> GtkShell::request_window(std::string_view label, app::WindowRequest request) {
  Impl& impl = *impl_;
  if (label != impl.context.main_window.label) return base::fail(window_not_found_text(label));
  // Only a call on the main thread learns that the window has gone; elsewhere just the label is
  // checked.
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
  // The script is made on the calling thread, so the payload need not outlive this call.
  impl.queue.post([&impl, script = event_script(event, payload)] {
    // The window may have gone since the post; the event is then dropped silently.
    if (!impl.window_alive) return;
    webkit_web_view_evaluate_javascript(impl.view.get(), script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  });
  return {};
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
  // Cleared here rather than in the posted work, so a later show_launch_picture() posts nothing.
  impl.launch_picture_wanted = false;
  impl.queue.post([&impl] { impl.end_launch_picture(); });
}

}  // namespace wendle::ui
