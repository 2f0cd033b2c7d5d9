#include "app/startup/start_up_failure.hpp"

#include <unistd.h>

#include <cstdlib>

namespace wendle::app {

std::string setup_failure_text(std::string_view hook_message) {
  std::string text = "Failed to setup app: error encountered during setup hook: ";
  text += hook_message;
  return text;
}

std::string failure_with_cause(std::string_view what, std::string_view detail) {
  std::string text(what);
  text += ": ";
  text += detail;
  return text;
}

void stop_program(std::string_view message) {
  std::string line(message);
  line += '\n';
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  std::_Exit(kStopExitStatus);
}

}  // namespace wendle::app
