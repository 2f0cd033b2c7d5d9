// Plays the user at the desktop from outside the program, with xdotool on the test display: answers
// the program's native save dialog as a person does. It waits for a new window of the program to
// show, gives it the keyboard focus (there is no window manager to do it), types the full path
// into its name field and presses Enter.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "base/result.hpp"

namespace wendle::ui::testing {

// xdotool on PATH; none when it is not installed.
std::optional<std::filesystem::path> find_xdotool();

// The visible windows of process `pid` on the display.
[[nodiscard]] base::Result<std::set<std::string>> visible_windows(pid_t pid);

// Waits for a visible window of process `pid` that is not in `before`, then answers it with
// `path` and Enter.
[[nodiscard]] base::Result<> answer_save_dialog(
    pid_t pid, const std::set<std::string>& before, const std::filesystem::path& path,
    std::chrono::seconds within = std::chrono::seconds(30));

}  // namespace wendle::ui::testing
