// A real window under the test display: the GTK shell with the test pages and a real application
// core behind it. Pages report to the test through the command "report" ({"name", "value"});
// a test may answer commands of its own before the application's dispatcher sees the rest.
// Every wait is bounded: a run ends when the test's condition holds or after a deadline.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/application.hpp"
#include "app/dispatch/dispatch_command.hpp"
#include "app/document_open/document_open_feeders.hpp"
#include "app/startup/setup_app.hpp"
#include "commands/command_table.hpp"
#include "test_pages.hpp"
#include "ui/gtk_shell.hpp"

namespace wendle::ui::testing {

class ShellHarness {
 public:
  // Answers the call (now or from a thread) and returns true, or returns false to pass it on.
  using Handler = std::function<bool(ShellHarness&, app::Invocation&)>;

  explicit ShellHarness(std::string_view start_page, Handler handler = {})
      : handler_(std::move(handler)) {
    // Toolkit settings (the file chooser saves some) stay in memory, not in the user's dconf.
    ::setenv("GSETTINGS_BACKEND", "memory", 0);
    auto created = app::Application::create(shell, {"wendle"});
    if (created) app = std::move(*created);
    context_ = generate_app_context(test_page_assets());
    context_.main_window.start_path = start_page;
  }

  ~ShellHarness() {
    {
      std::lock_guard lock(mutex_);
      finished_ = true;
      changed_.notify_all();
    }
    for (auto& thread : threads_) thread.join();
    app.reset();
  }

  // Builds the shell; false (and the test is skipped) without a display.
  bool build() {
    ShellHooks hooks;
    hooks.command = [this](app::Invocation call) { on_command(std::move(call)); };
    hooks.setup = [this] { return app::setup_app(*app); };
    hooks.file_drop = [this](std::vector<std::filesystem::path> dropped) {
      app::on_file_drop(*app, dropped);
    };
    hooks.exit_requested = [this] { note_hook("exit_requested"); };
    hooks.exited = [this] { note_hook("exited"); };
    return app && shell.build(context_, std::move(hooks), ShellOptions{.ephemeral_storage = true})
                      .has_value();
  }

  // Runs the loop until `done` holds (checked on the main thread after every report and after
  // check()), then closes the window like the user; or until the deadline. True when `done` held.
  bool run_until(std::function<bool()> done,
                 std::chrono::seconds deadline = std::chrono::seconds(30)) {
    done_ = std::move(done);
    spawn([this, deadline] {
      std::unique_lock lock(mutex_);
      if (changed_.wait_for(lock, deadline, [&] { return finished_; })) return;
      lock.unlock();
      shell.run_on_main([this] {
        timed_out_ = true;
        shell.request_exit();
      });
    });
    ran_ = shell.run();
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
    return !timed_out_;
  }

  // Checks the run's condition again, from any thread.
  void check() {
    shell.run_on_main([this] { evaluate(); });
  }

  // A test thread, joined when the harness goes.
  void spawn(std::function<void()> body) {
    std::lock_guard lock(mutex_);
    threads_.emplace_back(std::move(body));
  }

  std::vector<base::JsonValue> reports(std::string_view name) {
    std::lock_guard lock(mutex_);
    std::vector<base::JsonValue> found;
    for (const auto& [key, value] : reports_) {
      if (key == name) found.push_back(value);
    }
    return found;
  }

  base::JsonValue report(std::string_view name) {
    auto found = reports(name);
    return found.empty() ? base::JsonValue() : found.front();
  }

  bool has_report(std::string_view name) { return !reports(name).empty(); }

  std::vector<std::string> hooks_seen() {
    std::lock_guard lock(mutex_);
    return hooks_seen_;
  }

  const base::Result<>& run_result() const { return ran_; }

  GtkShell shell;
  std::unique_ptr<app::Application> app;

 private:
  void on_command(app::Invocation call) {
    if (call.command == "report") {
      const auto* payload = std::get_if<base::JsonValue>(&call.payload.body);
      {
        std::lock_guard lock(mutex_);
        if (payload && payload->is_object() && payload->contains("name") &&
            (*payload)["name"].is_string()) {
          reports_.emplace_back((*payload)["name"].get<std::string>(),
                                payload->value("value", base::JsonValue()));
        }
      }
      call.responder.answer(app::CommandSuccess(app::json_null()));
      evaluate();
      return;
    }
    if (handler_ && handler_(*this, call)) return;
    app::dispatch_command_once(*app, &commands::find_command, std::move(call));
  }

  void evaluate() {
    if (closing_ || !done_ || !done_()) return;
    closing_ = true;
    shell.request_exit();
  }

  void note_hook(std::string name) {
    std::lock_guard lock(mutex_);
    hooks_seen_.push_back(std::move(name));
  }

  Handler handler_;
  AppContext context_{};
  std::function<bool()> done_;
  base::Result<> ran_;
  bool timed_out_ = false;
  bool closing_ = false;  // main thread only

  std::mutex mutex_;
  std::condition_variable changed_;
  bool finished_ = false;
  std::vector<std::pair<std::string, base::JsonValue>> reports_;
  std::vector<std::string> hooks_seen_;
  std::vector<std::thread> threads_;
};

// Skips the test when no display can be opened (the window tests run under Xvfb in ./dev test).
#define WENDLE_BUILD_OR_SKIP(harness) \
  if (!(harness).build())             \
  GTEST_SKIP() << "no display: the window tests need one (./dev test runs Xvfb)"

}  // namespace wendle::ui::testing
