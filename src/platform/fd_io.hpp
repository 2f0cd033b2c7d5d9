// Blocking reads and writes on pipes, retried when a signal interrupts them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace wendle::platform {

// Writes every byte. The error's code is the system's text for the failure (a closed reader gives
// "Broken pipe"; SIGPIPE is ignored by spawn_process, so it never ends the program).
[[nodiscard]] base::Result<> write_all(int fd, std::string_view bytes);

// Reads what is there, at most out.size() bytes; 0 at the end of the stream.
[[nodiscard]] base::Result<std::size_t> read_some(int fd, std::span<char> out);

// The system's text for an errno value.
std::string system_error_text(int error_number);

}  // namespace wendle::platform
