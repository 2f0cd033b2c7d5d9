// Ending the process at once, from any thread.
#pragma once

#include <string_view>

namespace wendle::platform {

// Writes the message and a line end to standard error and ends the process with `status` at once:
// no static destructors or exit handlers run, since other threads may still be busy with what
// they would destroy.
[[noreturn]] void exit_now(std::string_view message, int status);

}  // namespace wendle::platform
