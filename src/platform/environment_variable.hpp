// Reading the program's environment.
#pragma once

#include <optional>
#include <string>

namespace wendle::platform {

// The value of an environment variable, copied; none when it is not set. Reads the environment
// afresh at every call (some settings are meant to be changeable while the program runs).
std::optional<std::string> environment_variable(const char* name);

}  // namespace wendle::platform
