// The per-launch secret the shell writes to the engine's standard input.
#pragma once

#include <string>

#include "base/result.hpp"

namespace wendle::standin {

// Reads the first line of standard input byte by byte (so nothing after it is taken) and checks it
// is 64 lower-case hexadecimal characters. The error never quotes what was read.
[[nodiscard]] base::Result<std::string> read_secret_line(int fd);

}  // namespace wendle::standin
