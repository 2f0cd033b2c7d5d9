/*
 * Turns one step of a chat into a prefixed line of JSON and, when the environment switch is on,
 * writes it to standard error. The switch is checked before the line is built, so a disabled trace
 * costs one lookup.
 */
#include "services/agent/agent_trace.hpp"

#include <unistd.h>

#include "base/json_value.hpp"
#include "base/json_writer.hpp"
#include "platform/environment_variable.hpp"
#include "platform/fd_io.hpp"

namespace wendle::services::agent {

std::string agent_trace_line(std::string_view stage, std::string_view run_id,
                             std::string_view status) {
  const base::JsonValue event = {{"stage", std::string(stage)},
                                 {"runId", std::string(run_id)},
                                 {"status", std::string(status)}};
  std::string line(kAgentTracePrefix);
  line += base::write_json(event);
  line += '\n';
  return line;
}

void trace_agent_event(std::string_view stage, std::string_view run_id, std::string_view status) {
  // Unset, "0" and "true" all leave the trace off.
  if (platform::environment_variable("PDF_AGENT_TRACE") != "1") return;
  (void)platform::write_all(STDERR_FILENO, agent_trace_line(stage, run_id, status));
}

}  // namespace wendle::services::agent
