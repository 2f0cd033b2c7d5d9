/*
 * Composes start-up failure texts and ends the process with one fixed status.
 */
#include "app/startup/start_up_failure.hpp"

#include "platform/exit_now.hpp"

namespace wendle::app {

std::string setup_failure_text(std::string_view hook_message) {
  std::string text = "Failed to setup app: error encountered during setup hook: ";
  text += hook_message;
  return text;
}

// The separator is added even for an empty detail: "step" and "" give "step: ".
std::string failure_with_cause(std::string_view what, std::string_view detail) {
  std::string text(what);
  text += ": ";
  text += detail;
  return text;
}

void stop_program(std::string_view message) { platform::exit_now(message, kStopExitStatus); }

}  // namespace wendle::app
