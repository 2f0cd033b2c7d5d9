// The binding of a chat's pending watermark-AI grant on this program's parts: the account store
// of the application, the sidecar's "ai-inspect" stage, the metered model call for the claim
// service, and the application's pool, on which the claim service runs detached until it ends by
// itself (at the latest about a second after the program begins to end).
#pragma once

#include <optional>
#include <string_view>

#include "app/states/agent_ai_grants.hpp"
#include "services/agent/agent_grant_binding.hpp"

namespace wendle::app {
class Application;
struct AuthState;
struct EditorSidecarState;
}  // namespace wendle::app

namespace wendle::commands {

// The bound grant of the session's first pending grant for the run `run_id`, or none; never an
// error (see services::agent::bind_agent_ai_grant). Worker threads only.
std::optional<services::agent::BoundAgentAiGrant> bind_agent_ai_grant(
    app::Application& app, app::AuthState& auth, app::AgentAiGrants& grants,
    app::EditorSidecarState& sidecar, std::string_view session_id, std::string_view run_id);

}  // namespace wendle::commands
