// A command's round trip through the real command bridge (page -> shell -> application -> page)
// against a bare WebKit script-message echo, in one window of the real GTK shell with the real
// application behind it, and prints
//   RATIO command_round_trip <echo time / command time>
// The page posts the same message ({command, payload}) many times one after the other, either to
// the bridge, where the command `document_open_inbox` answers it, or to an echo handler this
// benchmark registers (the program has none), which hands the message straight back. Batches of
// the two take turns (paired_rounds.hpp). Without a display it runs itself again under xvfb-run.
#include <stdlib.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/application.hpp"
#include "app/dispatch/dispatch_command.hpp"
#include "app/sidecar/shutdown_sidecar.hpp"
#include "app/startup/setup_app.hpp"
#include "base/json_value.hpp"
#include "commands/command_table.hpp"
#include "paired_rounds.hpp"
#include "tests/support/build_paths.hpp"
#include "ui/app_context.hpp"
#include "ui/embedded_asset.hpp"
#include "ui/gtk_shell.hpp"

namespace wendle::bench {
std::span<const ui::EmbeddedAsset> round_trip_page_assets() noexcept;
}  // namespace wendle::bench

namespace {

using namespace wendle;

constexpr int kCallsPerBatch = 400;
// More rounds than the other comparisons: a window's round trips are short and the desktop's load
// moves them about.
constexpr int kRounds = 21;
constexpr const char* kEchoHandler = "bench_echo";
constexpr auto kReadyWithin = std::chrono::seconds(30);
constexpr auto kBatchWithin = std::chrono::seconds(60);

gboolean echo_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                      gpointer) {
  webkit_script_message_reply_return_value(reply, message);
  return TRUE;
}

WebKitWebView* find_web_view(GtkWidget* widget) {
  if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  WebKitWebView* found = nullptr;
  for (GList* child = children; child && !found; child = child->next)
    found = find_web_view(GTK_WIDGET(child->data));
  g_list_free(children);
  return found;
}

// Registers the echo handler on the window's web view. Main thread.
bool register_echo_handler() {
  GList* windows = gtk_window_list_toplevels();
  WebKitWebView* view = nullptr;
  for (GList* window = windows; window && !view; window = window->next)
    view = find_web_view(GTK_WIDGET(window->data));
  g_list_free(windows);
  if (!view) return false;
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  g_signal_connect(content,
                   (std::string("script-message-with-reply-received::") + kEchoHandler).c_str(),
                   G_CALLBACK(echo_message), nullptr);
  return webkit_user_content_manager_register_script_message_handler_with_reply(
      content, kEchoHandler, nullptr);
}

// The window, the application, and the page's batches as seen from the benchmark's thread.
class RoundTripWindow {
 public:
  bool create() {
    auto made = app::Application::create(shell_, {"wendle"});
    if (!made) return false;
    app_ = std::move(*made);
    ui::AppContext context = ui::generate_app_context(bench::round_trip_page_assets());
    context.main_window.start_path = "index.html";
    ui::ShellHooks hooks;
    hooks.command = [this](app::Invocation call) { on_command(std::move(call)); };
    hooks.setup = [this] { return app::setup_app(*app_); };
    hooks.exit_requested = [this] { app::shutdown_sidecar(*app_); };
    hooks.exited = [this] { app::shutdown_sidecar(*app_); };
    return shell_.build(std::move(context), std::move(hooks), {.ephemeral_storage = true})
        .has_value();
  }

  // Runs the loop until `work`, on a thread of its own, has ended.
  void run(std::function<void()> work) {
    std::thread worker([&] {
      work();
      shell_.run_on_main([this] { shell_.request_exit(); });
    });
    (void)shell_.run();
    worker.join();
    app_.reset();
  }

  bool wait_ready() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kReadyWithin, [&] { return ready_; }) && echo_registered_;
  }

  // One batch of calls to `handler`; false with the reason when it did not finish.
  bool batch(const char* handler, std::string& failure) {
    const base::JsonValue request = {
        {"handler", handler},
        {"calls", kCallsPerBatch},
        {"message", {{"command", "document_open_inbox"}, {"payload", base::JsonValue::object()}}}};
    std::unique_lock lock(mutex_);
    done_ = false;
    shell_.run_on_main([this, request] { (void)shell_.emit("bench-run", request); });
    if (!changed_.wait_for(lock, kBatchWithin, [&] { return done_; })) {
      failure = std::string(handler) + ": the batch did not end";
      return false;
    }
    if (!batch_failure_.empty()) failure = std::string(handler) + ": " + batch_failure_;
    return batch_failure_.empty();
  }

 private:
  // The page's two reports; every other call goes to the application as in the program.
  void on_command(app::Invocation call) {
    if (call.command != "bench_ready" && call.command != "bench_done") {
      app::dispatch_command_once(*app_, &commands::find_command, std::move(call));
      return;
    }
    {
      std::lock_guard lock(mutex_);
      if (call.command == "bench_ready") {
        echo_registered_ = register_echo_handler();
        ready_ = true;
      } else {
        const auto* payload = std::get_if<base::JsonValue>(&call.payload.body);
        const base::JsonValue failure =
            payload ? payload->value("failure", base::JsonValue()) : base::JsonValue();
        batch_failure_ = failure.is_string() ? failure.get<std::string>() : std::string();
        done_ = true;
      }
    }
    changed_.notify_all();
    call.responder.answer(app::CommandSuccess(app::json_null()));
  }

  ui::GtkShell shell_;
  std::unique_ptr<app::Application> app_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool ready_ = false;
  bool echo_registered_ = false;
  bool done_ = false;
  std::string batch_failure_;
};

// Folders of this run only, so that nothing is written to the user's home or settings, and no
// call leaves the machine.
void use_private_environment(const std::filesystem::path& root) {
  for (const char* name : {"runtime", "data", "cache", "config"})
    std::filesystem::create_directories(root / name);
  std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  ::setenv("TARVO_API_BASE_URL", "http://127.0.0.1:9", 1);
  ::setenv("KELVOR_SERVICE_BINARY", wendle::build_paths::kelvor_service(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (!::getenv("DISPLAY")) {
    // The window needs a display: a private Xvfb for this run.
    ::execlp("xvfb-run", "xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", argv[0], nullptr);
    std::fprintf(stderr, "command_round_trip: no display and no xvfb-run\n");
    return 1;
  }
  (void)argc;
  char pattern[] = "/tmp/wendle-round-trip-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::filesystem::path root = pattern;
  use_private_environment(root);

  int status = 1;
  {
    RoundTripWindow window;
    if (!window.create()) {
      std::fprintf(stderr, "command_round_trip: the window could not be made\n");
    } else {
      window.run([&] {
        if (!window.wait_ready()) {
          std::fprintf(stderr, "command_round_trip: the page or the echo handler is missing\n");
          return;
        }
        const std::string work = std::to_string(kCallsPerBatch) + " calls";
        status = bench::run_paired_rounds({
            .name = "command_round_trip",
            .work = work.c_str(),
            .our_label = "command bridge",
            .peer_label = "bare echo",
            .rounds = kRounds,
            .peer = [&](std::string& failure) { return window.batch(kEchoHandler, failure); },
            .ours = [&](std::string& failure) { return window.batch("wendle", failure); },
        });
      });
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return status;
}
