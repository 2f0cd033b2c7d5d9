// What the application installs on the desktop shell. Every hook runs on the main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/dispatch/invocation.hpp"
#include "base/result.hpp"

namespace wendle::ui {

struct ShellHooks {
  // Every call from the page addressed to the application (the shell's own facilities, such as
  // the dialogs, are answered by the shell). Must answer the call exactly once, now or later from
  // any thread.
  std::move_only_function<void(app::Invocation)> command;
  // Runs once, right after the window has been created and before any work posted to the main
  // thread runs. An error stops the program.
  std::move_only_function<base::Result<>()> setup;
  // Files dropped on the window, in drop order (all of them: the hook decides which to take).
  std::move_only_function<void(std::vector<std::filesystem::path>)> file_drop;
  // The loop is asked to exit: the window is being closed, or a termination signal arrived.
  std::move_only_function<void()> exit_requested;
  // The loop has ended.
  std::move_only_function<void()> exited;
};

struct ShellOptions {
  // Keep no website data (local storage, caches) on disk: for tests.
  bool ephemeral_storage = false;
  // Let a WebDriver session (WebKitWebDriver) drive the window, for end-to-end tests. Only when
  // the program is started with --automation: a driven window obeys whoever holds the session.
  bool automation = false;
};

}  // namespace wendle::ui
