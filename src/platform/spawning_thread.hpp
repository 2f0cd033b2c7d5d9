// The one thread that every child process is created from.
//
// Linux sends a child's parent-death signal when the *thread* that created it ends, not when the
// process does. Worker-pool threads come and go, so a child created on one would be killed as soon
// as that worker retired. Children are therefore created on this thread, which is started on first
// use and lives as long as the process: their parent-death signal then fires exactly when the
// program ends.
#pragma once

#include <functional>

#include "base/result.hpp"

namespace wendle::platform {

// Runs `work` on the spawning thread and waits until it has run. The thread runs with every signal
// blocked. The error's code is the system's text when the thread cannot be started. Any thread.
[[nodiscard]] base::Result<> run_on_spawning_thread(std::move_only_function<void()> work);

}  // namespace wendle::platform
