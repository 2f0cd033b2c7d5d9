// One turn of the agent chat: the arguments checked before anything is sent, a model ticket from
// the maker's agent API, the binding of the session's pending watermark-AI grant (its object goes
// to the sidecar's agent only, and the grant is released once the run has ended), the event
// "agent-run-started" {runId, sessionId} to the front end, the run in the sidecar as a job of its
// own while the chat keeps the ticket's lease, and the run's final reply checked before it is
// answered. The run id is the ticket's requestId: the event's runId, that of every trace line
// after the first, the binding's runId, and the "requestId" the final reply must carry.
//
// The ticket is finished at the maker's API exactly when one was issued and the run ended with an
// error (its code is the chat's answer, unchanged; a run job that ended without an outcome is
// "agent_sidecar_failed"); never after a reply, passing the checks or not.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/dispatch/invocation.hpp"
#include "app/states/agent_ai_grants.hpp"
#include "services/agent/agent_lease.hpp"
#include "types/agent_records.hpp"

namespace wendle::app {
class Application;
struct AuthState;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

inline constexpr std::string_view kAgentRunStartedEvent = "agent-run-started";

struct AgentChatRequest {
  std::string session_id;
  std::string question;  // sent as given, not trimmed
  std::int64_t config_id = 0;
  std::vector<types::ChatTurn> history;
  std::optional<std::string> conversation_id;
  std::optional<types::AgentSelection> selection;
};

// The reply, or the first code of: the argument checks, "agent_login_required" (no stored token),
// "agent_network_failed" (no HTTP client), the ticket request's codes, the run's codes and
// "agent_response_invalid" (the reply fails its checks). `lease_period` is the renewal period,
// which only tests shorten. Blocks for the whole run: worker threads only.
[[nodiscard]] app::JsonResult run_agent_chat(
    app::Application& app, app::AuthState& auth, app::AgentAiGrants& grants,
    app::EditorSidecarState& sidecar, AgentChatRequest request,
    std::chrono::milliseconds lease_period = services::agent::kLeaseRenewalPeriod);

}  // namespace wendle::commands
