/*
 * Copies the value out of getenv's storage, so later changes to the environment cannot reach it.
 */
#include "platform/environment_variable.hpp"

#include <cstdlib>

namespace wendle::platform {

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace wendle::platform
