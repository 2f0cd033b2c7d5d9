// The agent's optional trace: one line on standard error per step of a chat's ticket, lease and
// run, while PDF_AGENT_TRACE is exactly "1". The sidecar's own trace lines reach standard error
// with the same prefix (the sidecar manager echoes them), so both kinds read together there.
#pragma once

#include <string>
#include <string_view>

namespace wendle::services::agent {

inline constexpr std::string_view kAgentTracePrefix = "[agent-trace] ";

// "[agent-trace] " and {"runId","stage","status"} as compact JSON, with its line end: the line the
// trace writes.
std::string agent_trace_line(std::string_view stage, std::string_view run_id,
                             std::string_view status);

// Writes the line when PDF_AGENT_TRACE, read now, is exactly "1"; otherwise does nothing. The
// line goes out in one write, as the sidecar's echoed lines do, so lines of chats running at the
// same time never interleave. A failed write is dropped: a chat never fails for its trace. The
// callers pass only stage names, statuses and run ids, never a token, ticket or nonce. Any thread.
void trace_agent_event(std::string_view stage, std::string_view run_id, std::string_view status);

}  // namespace wendle::services::agent
