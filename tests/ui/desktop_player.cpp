#include "desktop_player.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "platform/environment_variable.hpp"
#include "platform/spawn_process.hpp"

namespace wendle::ui::testing {
namespace {

// How many DisplayKeyboard objects this test process holds now: the one count of the display's
// keyboard that the input functions consult, so it lives for the process.
std::atomic<int>& keyboards_held() {
  static std::atomic<int> held{0};
  return held;
}

base::Result<> require_keyboard() {
  if (keyboards_held().load() > 0) return {};
  return base::fail("display_keyboard_not_held",
                    "a test that plays keys or clicks holds a DisplayKeyboard for its run");
}

// Runs xdotool with `arguments` and returns what it printed; a failed run is "xdotool_failed".
// `xdotool search` exits 1 when it found nothing, which is an empty answer, not a failure.
base::Result<std::string> run_xdotool(std::vector<std::string> arguments) {
  auto program = find_xdotool();
  if (!program) return base::fail("xdotool_missing");
  platform::SpawnRequest request;
  request.program = *program;
  request.arguments = std::move(arguments);
  request.stdin_mode = platform::StdioMode::null;
  request.stderr_mode = platform::StdioMode::inherit;
  auto spawned = platform::spawn_process(request);
  if (!spawned) return base::fail("xdotool_failed", spawned.error().code);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(spawned->stdout_pipe.get(), buffer, sizeof(buffer))) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  auto status =
      spawned->child.wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(30));
  if (!status || !*status) return base::fail("xdotool_failed", "it did not end");
  if (!(*status)->exited_normally() || (*status)->exit_code() > 1)
    return base::fail("xdotool_failed", output);
  return output;
}

// Waits for a visible window of `pid` that is not in `before`; its id.
base::Result<std::string> new_window(pid_t pid, const std::set<std::string>& before,
                                     std::chrono::seconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    auto windows = visible_windows(pid);
    if (!windows) return base::fail(std::move(windows.error()));
    for (const auto& window : *windows) {
      if (!before.contains(window)) return window;
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return base::fail("timeout", "no new window showed");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Whether `window` is still shown, asked until `within` has passed.
bool window_stays(pid_t pid, const std::string& window, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    auto windows = visible_windows(pid);
    if (windows && !windows->contains(window)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> find_xdotool() {
  const std::string path = platform::environment_variable("PATH").value_or("/usr/bin:/bin");
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / "xdotool";
    if (candidate.is_absolute() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

base::Result<std::set<std::string>> visible_windows(pid_t pid) {
  auto listed = run_xdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)});
  if (!listed) return base::fail(std::move(listed.error()));
  std::set<std::string> windows;
  std::istringstream lines(*listed);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) windows.insert(line);
  }
  return windows;
}

base::Result<std::string> sole_window(pid_t pid, std::chrono::seconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  std::string seen = "none listed";
  while (true) {
    auto windows = visible_windows(pid);
    if (windows && windows->size() == 1) return *windows->begin();
    seen = windows ? std::to_string(windows->size()) + " windows" : windows.error().code;
    if (std::chrono::steady_clock::now() >= deadline)
      return base::fail("timeout", "not one visible window: " + seen);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

namespace {

// Types `path` into the dialog's field that `select` (a key) makes ready, and presses Enter.
base::Result<> type_into_dialog(pid_t pid, const std::set<std::string>& before,
                                const std::filesystem::path& path, std::chrono::seconds within,
                                const std::string& select) {
  if (auto held = require_keyboard(); !held) return held;
  auto shown = new_window(pid, before, within);
  if (!shown) return base::fail("timeout", "no file dialog showed");
  const std::string dialog = *shown;
  // Without a window manager on the test display, focus is given directly; the keys then go
  // through XTEST to the focused window, like a person's. Each step is a run of its own: chained
  // after windowfocus, xdotool would send the keys to that window as synthetic events, which the
  // toolkit ignores.
  const std::vector<std::vector<std::string>> steps = {{"windowfocus", "--sync", dialog},
                                                       {"key", "--clearmodifiers", select},
                                                       {"type", "--delay", "10", path.string()},
                                                       {"sleep", "0.3", "key", "Return"}};
  // A window another test maps meanwhile can take the focus, and the keys with it: the dialog
  // then stays, and the path is typed again (the selection first replaces what is in the field).
  constexpr int kAttempts = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    for (const auto& step : steps) {
      auto played = run_xdotool(step);
      if (!played) return base::fail(std::move(played.error()));
    }
    if (!window_stays(pid, dialog, std::chrono::seconds(5))) return {};
  }
  return base::fail("dialog_stays", "the file dialog did not take the path typed into it");
}

}  // namespace

base::Result<> answer_save_dialog(pid_t pid, const std::set<std::string>& before,
                                  const std::filesystem::path& path, std::chrono::seconds within) {
  // The name field has the focus; Ctrl+A selects its proposal, which the path then replaces.
  return type_into_dialog(pid, before, path, within, "ctrl+a");
}

base::Result<> answer_open_dialog(pid_t pid, const std::set<std::string>& before,
                                  const std::filesystem::path& path, std::chrono::seconds within) {
  return type_into_dialog(pid, before, path, within, "ctrl+l");
}

base::Result<> accept_proposed_save(pid_t pid, const std::set<std::string>& before,
                                    std::chrono::seconds within) {
  if (auto held = require_keyboard(); !held) return held;
  auto dialog = new_window(pid, before, within);
  if (!dialog) return base::fail("timeout", "no save dialog showed");
  // The dialog needs a moment to fill in its proposal before Enter takes it.
  if (auto pressed = press_keys(*dialog, {"Return"}); !pressed) return pressed;
  auto with_dialog = before;
  with_dialog.insert(*dialog);
  // Saving over a file asks first, in a window of its own; its default answer replaces it.
  if (auto confirm = new_window(pid, with_dialog, std::chrono::seconds(5))) {
    if (auto pressed = press_keys(*confirm, {"Return"}); !pressed) return pressed;
  }
  if (window_stays(pid, *dialog, std::chrono::seconds(10)))
    return base::fail("dialog_stays", "the save dialog did not take its proposal");
  return {};
}

DisplayKeyboard::DisplayKeyboard() {
  // One lock file per display, beside the display's own in the temporary folder.
  std::string display = platform::environment_variable("DISPLAY").value_or(":0");
  for (char& c : display)
    if (c == '/' || c == ':') c = '_';
  const std::string path = "/tmp/wendle-test-keyboard" + display + ".lock";
  lock_ = platform::UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock_) return;  // nothing to wait on: the test runs, as it would alone
  while (::flock(lock_.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  ++keyboards_held();
}

DisplayKeyboard::~DisplayKeyboard() { --keyboards_held(); }

base::Result<> press_keys(const std::string& window, const std::vector<std::string>& keys) {
  if (auto held = require_keyboard(); !held) return held;
  // As in answer_save_dialog: focus first, then each key in a run of its own through XTEST.
  auto focused = run_xdotool({"windowfocus", "--sync", window});
  if (!focused) return base::fail(std::move(focused.error()));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const auto& key : keys) {
    auto pressed = run_xdotool({"key", "--clearmodifiers", key});
    if (!pressed) return base::fail(std::move(pressed.error()));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  return {};
}

base::Result<> click_in_window(const std::string& window, int x, int y) {
  if (auto held = require_keyboard(); !held) return held;
  auto clicked = run_xdotool({"mousemove", "--window", window, "--sync", std::to_string(x),
                              std::to_string(y), "click", "1"});
  if (!clicked) return base::fail(std::move(clicked.error()));
  return {};
}

}  // namespace wendle::ui::testing
