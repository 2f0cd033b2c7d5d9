// Plays the user at the desktop from outside the program, with xdotool on the test display: answers
// the program's native save dialog as a person does. It waits for a new window of the program to
// show, gives it the keyboard focus (there is no window manager to do it), types the full path
// into its name field and presses Enter. It also presses keys in a window, as a person does, and
// closes a window the way a window manager asks it to.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/unique_fd.hpp"

namespace wendle::ui::testing {

// The keys go to the window that has the display's focus, and tests that run side by side share
// one display where they cannot have one each (no Xvfb, see ui_tests_main.cpp): a test that
// presses keys holds the display's keyboard for its whole run, so that no other test moves the
// focus between its keys. Held until destroyed; waits for a holder in another process to let go.
// Every function below that plays the keyboard or the mouse fails unless one is held, so that a
// test which forgets it fails every time rather than now and then beside another test.
class DisplayKeyboard {
 public:
  DisplayKeyboard();
  ~DisplayKeyboard();
  DisplayKeyboard(const DisplayKeyboard&) = delete;
  DisplayKeyboard& operator=(const DisplayKeyboard&) = delete;

 private:
  platform::UniqueFd lock_;
};

// xdotool on PATH; none when it is not installed.
std::optional<std::filesystem::path> find_xdotool();

// The visible windows of process `pid` on the display.
[[nodiscard]] base::Result<std::set<std::string>> visible_windows(pid_t pid);

// The one visible window of process `pid`, asked until there is exactly one or `within` has
// passed: a window being mapped, or one that goes while xdotool lists them, is not yet an answer.
[[nodiscard]] base::Result<std::string> sole_window(
    pid_t pid, std::chrono::seconds within = std::chrono::seconds(10));

// Waits for a visible window of process `pid` that is not in `before`, then answers it with
// `path` and Enter, typed again while the dialog stays (up to three times; then it fails).
[[nodiscard]] base::Result<> answer_save_dialog(
    pid_t pid, const std::set<std::string>& before, const std::filesystem::path& path,
    std::chrono::seconds within = std::chrono::seconds(30));

// The same for an open dialog: its location field (Ctrl+L) takes `path`, and Enter opens it.
[[nodiscard]] base::Result<> answer_open_dialog(
    pid_t pid, const std::set<std::string>& before, const std::filesystem::path& path,
    std::chrono::seconds within = std::chrono::seconds(30));

// Waits for a visible window of process `pid` that is not in `before` (the save dialog), takes
// what it proposes with Enter and, when it asks whether to replace the file there, answers yes.
// Fails when the dialog does not go.
[[nodiscard]] base::Result<> accept_proposed_save(
    pid_t pid, const std::set<std::string>& before,
    std::chrono::seconds within = std::chrono::seconds(30));

// Gives `window` the keyboard focus and presses `keys` there, one xdotool key name each
// ("ctrl+Tab", "Next"), through XTEST like a person's keyboard.
[[nodiscard]] base::Result<> press_keys(const std::string& window,
                                        const std::vector<std::string>& keys);

// Clicks the first mouse button at (`x`, `y`) in `window`'s own pixels, through XTEST like a
// person's mouse.
[[nodiscard]] base::Result<> click_in_window(const std::string& window, int x, int y);

// Asks `window` to close as a window manager does when the user clicks its close button: the
// WM_DELETE_WINDOW message of the window's protocols.
[[nodiscard]] base::Result<> ask_window_to_close(const std::string& window);

}  // namespace wendle::ui::testing
