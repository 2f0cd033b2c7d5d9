// Later launches of the program, taken over by the running one: each launch the single-instance
// guard receives is handed to the main thread, where the application queues its files and brings
// the window forward, and counts as taken only once that has run. A launch that the main thread
// has not taken within the wait (the window is not up yet, or the program is ending and the main
// queue refuses work) is refused and can no longer be taken later, so its launcher tries again,
// and starts as the first instance once this one has gone, instead of being told it was taken.
#pragma once

#include <chrono>

#include "app/shell/shell_port.hpp"
#include "platform/single_instance.hpp"

namespace wendle::app {
class Application;
}

namespace wendle::ui {

// Well inside the launcher's own deadline for the whole hand-over, so that a launch is taken or
// refused while its launcher still listens.
inline constexpr std::chrono::milliseconds kLaunchTakeOverWait{3'000};

// The guard's handler. `shell` and `application` must outlive the guard's serving (stop it first).
[[nodiscard]] platform::SingleInstanceGuard::LaunchHandler relay_launches(
    app::ShellPort& shell, app::Application& application,
    std::chrono::milliseconds wait = kLaunchTakeOverWait);

}  // namespace wendle::ui
