// Killing a child and waiting, with a deadline, for it to be gone.
#pragma once

#include <chrono>
#include <expected>
#include <string>

#include "platform/child_process.hpp"

namespace wendle::editor::sidecar {

enum class KillWaitOutcome { exited, still_running };

// A child that has already exited is not killed. Otherwise it is killed (a failing kill is ignored)
// and polled every 20 ms (or the time left, if shorter) until it has exited or `timeout` has
// passed. An error of the exit query is the result.
std::expected<KillWaitOutcome, std::string> kill_and_wait_child(platform::ChildProcess& child,
                                                                std::chrono::milliseconds timeout);

}  // namespace wendle::editor::sidecar
